/*
 * Keeps the Ctrl+Shift+letter chat hot keys. LoadShortcuts reads the records and starts the
 * listeners: an application-wide event filter and, when the platform supplies one, a global key
 * grab. Both listeners lead to OpenShortcutChat. RemoveShortcut and SaveShortcuts keep the file
 * and the grab's letters in step with the records.
 */
#include "mainwindow/ShortcutKeys.h"

#include "core/AppContext.h"
#include "core/ChatWindow.h"
#include "core/UserDirectory.h"
#include "core/WindowRegistry.h"
#include "platform/GlobalKeyGrab.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>

ShortcutKeys::ShortcutKeys(AppContext &ctx, QObject *parent)
    : QObject(parent)
    , mCtx(ctx)
{}

ShortcutKeys::~ShortcutKeys() = default;

bool ShortcutKeys::dataFolderExists() const
{
    // False with no current user or an empty folder path, so no file is read before a user is
    // known.
    return mCtx.CurrentUser && !mCtx.CurrentUser->DocumentsFolder.isEmpty() &&
           QDir(mCtx.CurrentUser->DocumentsFolder).exists();
}

void ShortcutKeys::LoadShortcuts()
{
    if (dataFolderExists())
        mShortcuts.Load(ChatShortcuts::FileName(mCtx));
    // A second call rereads the file but never installs a second filter or grab.
    if (mListening)
        return;
    mListening = true;
    qApp->installEventFilter(this);
    mGrab = makeGlobalKeyGrab();
    // With no grab, only keys pressed in this program's windows are seen.
    if (mGrab) {
        connect(mGrab.get(), &GlobalKeyGrab::letterPressed, this, &ShortcutKeys::OpenShortcutChat);
        mGrab->setLetters(mShortcuts.Letters());
    }
}

void ShortcutKeys::OpenShortcutChat(const QString &key)
{
    if (key.trimmed().isEmpty())
        return;
    // Only the first character, upper-cased, names the record, so "bob" looks up "B".
    const clsShortcut *record = mShortcuts.Find(key.left(1).toUpper());
    if (!record)
        return;
    QString user = record->Username;
    QString host = record->Hostname;
    // A user who is not on line gets the instant-message window of his key instead of a chat.
    if (!UserDirectory::IsUserActive(mCtx, user, host)) {
        WindowRegistry::ShowInstantMessageWindow(mCtx, record->userKey(), false);
        return;
    }
    // The peer is found by his host's address; when no user is at that address, the call ends
    // quietly.
    const UserPtr peer = mCtx.Users.value(UserDirectory::HostIpByHost(mCtx, host));
    if (!peer)
        return;
    ChatWindow *chat =
        WindowRegistry::OpenChatWindow(mCtx, peer->Username(), peer->Hostname(), peer->HostIp);
    QWidget *window = chat ? chat->widget() : nullptr;
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    chat->focusInput();
}

void ShortcutKeys::RemoveShortcut(const QString &userKey)
{
    const clsShortcut *record = mShortcuts.FindByUser(userKey);
    if (!record)
        return;
    mShortcuts.Remove(record->ShortcutKey);
    SaveShortcuts();
}

void ShortcutKeys::SaveShortcuts()
{
    // A file that cannot be written stays as it was; the keys work for this run.
    mShortcuts.Save(ChatShortcuts::FileName(mCtx));
    if (mGrab)
        mGrab->setLetters(mShortcuts.Letters());
}

bool ShortcutKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Only these four modifiers count, so other flags such as the keypad's do not spoil a match;
    // Ctrl and Shift must be held with neither Alt nor Meta.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
    if (mods != (Qt::ControlModifier | Qt::ShiftModifier) || key->key() < Qt::Key_A ||
        key->key() > Qt::Key_Z)
        return false;
    // Qt::Key_A to Key_Z share the codes of the capitals A to Z, so the key code is the upper-case
    // letter itself.
    const QString letter = QChar(key->key());
    // A letter nobody has stays the focused window's.
    if (!mShortcuts.Find(letter))
        return false;
    OpenShortcutChat(letter);
    // The event is consumed, so the focused widget never receives the keystroke.
    return true;
}
