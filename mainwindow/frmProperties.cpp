/*
 * Shows one user's properties in a fixed-size dialog laid out in twips, either an on-line user
 * found by address in the user map or a remembered user found by USERNAME@HOSTNAME key.
 * InitSettings fills the labels and, unless the user is the current one, shows the chat shortcut
 * row and has DoShortKeyOp load the letter already assigned, kept in mOldKey. The "Tag" property
 * of txtUserName holds the offline key and is what tells the two modes apart. Edits keep the
 * shortcut to one upper-case letter, and OK, Return or Enter hand it to SaveShortcutKey, closing
 * the dialog unless saving fails.
 */
#include "mainwindow/frmProperties.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/UserDirectory.h"
#include "mainwindow/ShortcutKeys.h"
#include "platform/CaptionFit.h"
#include "platform/Twips.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>

namespace {

const QString kTitle = QStringLiteral("Velmora");
const QString kOffline = QStringLiteral("<Offline User>");

// Converts design coordinates in twips to a pixel rectangle.
QRect twips(int left, int top, int width, int height)
{
    return Twips::ToPixels(left, top, width, height);
}

// Plain text format keeps a user's name or group from being read as rich text.
QLabel *label(QWidget *parent, const QString &text, const QRect &at)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(at);
    CaptionFit::Fit(l, text);
    return l;
}

void separator(QWidget *parent, int top)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(twips(105, top, 4125, 30));
}

} // namespace

// The window flags leave only a title bar and a close button; every widget below is owned through
// its parent.
frmProperties::frmProperties(AppContext &ctx, ShortcutKeys &keys, const QPixmap &picture,
                             QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , mCtx(ctx)
    , mKeys(keys)
{
    setWindowTitle(QStringLiteral("User Properties - Velmora"));
    setFixedSize(Twips::ToPixels(QSize(4575, 4365)));

    auto *tbsUser = new QTabBar(this);
    tbsUser->addTab(QStringLiteral("General"));
    tbsUser->setGeometry(twips(120, 90, 4335, 330));
    auto *frUser = new QFrame(this);
    frUser->setFrameShape(QFrame::StyledPanel);
    frUser->setGeometry(twips(135, 390, 4335, 3465));

    auto *picture24 = new QLabel(frUser);
    // Keeping the aspect ratio means a picture that is not square comes out smaller than 24 on one
    // side.
    picture24->setPixmap(picture.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture24->setGeometry(twips(105, 225, 360, 360));
    // The caption ends where the name begins; where the font draws it a
    // little wider than designed, the name gives way rather than the caption.
    const QString displayCaption = QStringLiteral("Display name :");
    QRect displayAt = twips(435, 330, 1065, 255);
    // The label is first made 4000 twips wide so its size hint measures the whole caption; the
    // final width is the larger of the designed 1065 twips and that hint.
    QLabel *lblDisplay = label(frUser, displayCaption, twips(435, 330, 4000, 255));
    displayAt.setWidth(qMax(displayAt.width(), lblDisplay->sizeHint().width()));
    lblDisplay->setGeometry(displayAt);
    // The caption is fitted again once the label has its final width.
    CaptionFit::Fit(lblDisplay, displayCaption);
    txtUserName = new QLineEdit(frUser);
    txtUserName->setReadOnly(true);
    txtUserName->setFrame(false);
    txtUserName->setStyleSheet(QStringLiteral("background: transparent"));
    QRect nameAt = twips(1500, 300, 2745, 285);
    // The name starts at its designed left or one pixel past the caption's right edge, whichever
    // lies further right.
    nameAt.setLeft(qMax(nameAt.left(), displayAt.right() + 1));
    txtUserName->setGeometry(nameAt);
    separator(frUser, 765);

    label(frUser, QStringLiteral("User name :"), twips(105, 907, 1335, 255));
    lblUserName = label(frUser, QString(), twips(1485, 900, 2685, 255));
    label(frUser, QStringLiteral("Host Ip :"), twips(105, 1290, 1335, 255));
    lblHostIp = label(frUser, QString(), twips(1485, 1290, 2685, 255));
    label(frUser, QStringLiteral("Computer Name :"), twips(105, 1695, 1335, 255));
    lblHostName = label(frUser, QString(), twips(1485, 1695, 2685, 255));
    separator(frUser, 2085);

    label(frUser, QStringLiteral("Gender :"), twips(105, 2205, 1335, 255));
    lblGender = label(frUser, QString(), twips(1485, 2205, 2685, 255));
    label(frUser, QStringLiteral("Group :"), twips(105, 2580, 1335, 255));
    lblGroup = label(frUser, QString(), twips(1485, 2580, 2685, 255));
    separator(frUser, 2940);

    // Built directly rather than through label(), with txtKeys as its buddy, so the ampersand
    // marks the key that moves focus to the edit.
    lblShort = new QLabel(QStringLiteral("&Shortcut Key for Chat :"), frUser);
    lblShort->setGeometry(twips(105, 3120, 1800, 255));
    lblKey = label(frUser, QStringLiteral("Ctrl+Shift+"), twips(1905, 3120, 855, 255));
    txtKeys = new QLineEdit(frUser);
    txtKeys->setGeometry(twips(2760, 3075, 510, 285));
    lblShort->setBuddy(txtKeys);
    CaptionFit::Fit(lblShort, lblShort->text());
    // textEdited fires only for the user's own edits, not for setText, so the setText inside
    // ValidateShortcutKey does not call it again.
    connect(txtKeys, &QLineEdit::textEdited, this, &frmProperties::ValidateShortcutKey);

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setGeometry(twips(3285, 3975, 1215, 330));
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &frmProperties::cmdOk_Click);

    // Centres the dialog on the screen's available area.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// InitSettings stores an empty Tag for an on-line user and the upper-case key for a remembered
// one.
bool frmProperties::isOffline() const
{
    return !txtUserName->property("Tag").toString().isEmpty();
}

bool frmProperties::shortcutRowShown() const
{
    return mRowShown;
}

// mRowShown is what cmdOk_Click checks to decide whether anything is saved.
void frmProperties::showShortcutRow(bool on)
{
    mRowShown = on;
    for (QWidget *w : {static_cast<QWidget *>(lblShort), static_cast<QWidget *>(lblKey),
                       static_cast<QWidget *>(txtKeys)})
        w->setVisible(on);
}

void frmProperties::InitSettings(const QString &pUserIp, const QString &puserData)
{
    using ModCommon::ProperCase;
    // An empty puserData means an on-line user looked up by address; an unknown address leaves the
    // labels as they were.
    if (puserData.isEmpty()) {
        if (const UserPtr user = mCtx.Users.value(pUserIp)) {
            txtUserName->setText(ProperCase(UserDirectory::GetUserDisplayName(mCtx, user->HostIp)));
            lblUserName->setText(ProperCase(user->Username()));
            lblHostIp->setText(ProperCase(user->HostIp));
            lblHostName->setText(ProperCase(user->Hostname()));
            lblGender->setText(ProperCase(user->UserGender));
            lblGroup->setText(ProperCase(user->GroupName));
        }
        txtUserName->setProperty("Tag", QString());
    } else {
        // For "USER@HOST" the '@' is at 4, giving "USER" as the name and "HOST" as the computer.
        // Without an '@', left(-1) returns the whole key and the computer stays empty.
        const QString key = puserData.toUpper();
        if (const LastUserEntry *entry = mCtx.lvwLastUsers.find(key)) {
            const int at = key.indexOf(QLatin1Char('@'));
            txtUserName->setText(ProperCase(key.left(at)));
            lblHostIp->setText(kOffline);
            // The computer is the one the key names; the list keeps no other.
            lblHostName->setText(at < 0 ? QString() : ProperCase(key.mid(at + 1)));
            lblGender->setText(ProperCase(entry->gender));
            lblGroup->setText(ProperCase(entry->group));
            // Fields the entry leaves empty show the offline placeholder, and the user name
            // repeats the display name.
            if (txtUserName->text().isEmpty())
                txtUserName->setText(kOffline);
            for (QLabel *l : {lblHostName, lblGender, lblGroup}) {
                if (l->text().isEmpty())
                    l->setText(kOffline);
            }
            lblUserName->setText(txtUserName->text());
        }
        // The Tag is set even when no entry was found, so the dialog still counts as offline.
        txtUserName->setProperty("Tag", key);
    }
    txtUserName->setCursorPosition(0);

    // The current user, compared by address only, gets no shortcut row and no look-up.
    const bool self = mCtx.CurrentUser && pUserIp == mCtx.CurrentUser->HostIp;
    showShortcutRow(!self);
    if (!self)
        DoShortKeyOp(pUserIp);
}

// mUserip is set only for an on-line user; the letter found here becomes mOldKey, which
// SaveShortcutKey removes when another letter replaces it.
void frmProperties::DoShortKeyOp(const QString &pUserIp)
{
    QString userKey;
    if (!isOffline()) {
        mUserip = pUserIp;
        if (const UserPtr user = mCtx.Users.value(pUserIp))
            userKey = user->userKey().toUpper();
    } else {
        userKey = txtUserName->property("Tag").toString();
    }
    mOldKey.clear();
    // The first record for this user wins.
    for (const auto &entry : mKeys.shortcuts().records()) {
        if (entry.value.userKey() == userKey) {
            mOldKey = entry.value.ShortcutKey;
            break;
        }
    }
    txtKeys->setText(mOldKey);
}

// Only the first non-blank character is kept, upper-cased if it is an ASCII letter and dropped
// otherwise: " k" becomes "K", "7" becomes "". The cursor goes to the end.
void frmProperties::ValidateShortcutKey(const QString &text)
{
    QString kept = text.trimmed().left(1);
    if (!kept.isEmpty()) {
        const QChar c = kept.at(0);
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        kept = letter ? kept.toUpper() : QString();
    }
    txtKeys->setText(kept);
    txtKeys->setCursorPosition(int(kept.size()));
}

void frmProperties::cmdOk_Click()
{
    // The row is hidden for the current user, so there is nothing to save.
    if (!mRowShown) {
        close();
        return;
    }
    if (SaveShortcutKey(mUserip, txtKeys->text().trimmed())) {
        close();
        return;
    }
    // A failed save keeps the dialog open with the letter selected for another try.
    txtKeys->selectAll();
    txtKeys->setFocus();
}

// Without the data folder nothing is saved and false keeps the dialog open; an on-line user who
// has since left returns true with nothing saved.
bool frmProperties::SaveShortcutKey(const QString &pUserIp, const QString &letter)
{
    if (!mKeys.dataFolderExists())
        return false;
    QString userKey;
    QString username;
    QString hostname;
    if (!isOffline()) {
        const UserPtr user = mCtx.Users.value(pUserIp);
        if (!user)
            return true;
        username = user->Username().toUpper();
        hostname = user->Hostname().toUpper();
        userKey = (username + QLatin1Char('@') + hostname).toUpper();
    } else {
        userKey = txtUserName->property("Tag").toString();
        const int at = userKey.indexOf(QLatin1Char('@'));
        username = userKey.left(at);
        hostname = at < 0 ? QString() : userKey.mid(at + 1);
    }

    ChatShortcuts &shortcuts = mKeys.shortcuts();
    if (!letter.isEmpty()) {
        // A free letter replaces the old one. A letter this user already holds changes nothing,
        // though the list is still written. One held by someone else is refused with a notice.
        const clsShortcut *holder = shortcuts.Find(letter);
        if (!holder) {
            if (!mOldKey.isEmpty())
                shortcuts.Remove(mOldKey);
            shortcuts.Add({username, hostname, letter.toUpper()});
        } else if (holder->userKey() != userKey) {
            mCtx.prompt().notify(
                QStringLiteral("Ctrl+Shift+") + letter +
                    QStringLiteral(" assigned already to the user ") +
                    ModCommon::ProperCase(holder->Username + QLatin1Char('@') + holder->Hostname) +
                    QStringLiteral("!"),
                kTitle, PromptService::Icon::Information);
            return false;
        }
    } else {
        // Emptying the field when no letter was assigned leaves nothing to write.
        if (mOldKey.isEmpty())
            return true;
        shortcuts.Remove(mOldKey);
    }
    mKeys.SaveShortcuts();
    return true;
}

void frmProperties::keyPressEvent(QKeyEvent *event)
{
    // Escape closes and Return or Enter act as OK; any other key goes to QDialog.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdOk_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}
