/*
 * Sends the text of a chosen note file to users. SendNoteToUsers checks the path, reads the file,
 * requires the separator and splits the keys at ";". Several keys go to a new group conversation;
 * a single key opens that user's chat window unless the key is this copy's own address. Each
 * refusal shows its own message through ctx.prompt().
 */
#include "reminders/NoteSender.h"

#include "core/AppContext.h"
#include "core/ChatWindow.h"
#include "core/GroupChatWindow.h"
#include "core/WindowFactory.h"
#include "core/WindowRegistry.h"
#include "reminders/NoteFile.h"

#include <QPointer>
#include <QWidget>

namespace NoteSender {

namespace {

const QString kTitle = QStringLiteral("Velmora");

bool isLocal(const AppContext &ctx, const QString &key)
{
    // With no current user, no key counts as local. The address comparison ignores case.
    return ctx.CurrentUser && key.compare(ctx.CurrentUser->HostIp, Qt::CaseInsensitive) == 0;
}

Result OpenChatWithNote(AppContext &ctx, const QString &text, const QString &key)
{
    const UserPtr user = ctx.Users.value(key);
    if (!user)
        return Result::NotSent; // he left since the picker was filled
    ChatWindow *chat =
        WindowRegistry::OpenChatWindow(ctx, user->Username(), user->Hostname(), user->HostIp);
    if (!chat)
        return Result::NotSent;
    // The window is shown and its status line cleared before the text is handed over, and raised
    // last.
    chat->widget()->setVisible(true);
    chat->clearStatusLine();
    chat->AssignNotes(text);
    chat->widget()->raise();
    return Result::Sent;
}

Result SendToGroup(AppContext &ctx, const QString &text, const QStringList &keys)
{
    GroupChatWindow *group = ctx.windows().OpenGroupChat(QString());
    if (!group)
        return Result::NotSent;
    // The QPointer becomes null if the group window's widget is destroyed during the invites. It
    // is checked before each invite and again before the send.
    const QPointer<QWidget> window = group->widget();
    for (const QString &key : keys) {
        if (!window)
            return Result::NotSent;
        if (!isLocal(ctx, key))
            group->InviteUser(key);
    }
    if (!window)
        return Result::NotSent;
    group->SendNotesToGroupUser(text, keys);
    return Result::Sent;
}

} // namespace

Result SendNoteToUsers(AppContext &ctx, const QString &keys, const QString &notePath)
{
    // Empty keys return NotSent without showing any message.
    if (keys.isEmpty())
        return Result::NotSent;
    QString content;
    const bool usable = NoteFile::IsNotePath(ctx, notePath);
    const NoteFile::ReadResult read =
        usable ? NoteFile::Read(notePath, content) : NoteFile::ReadResult::Missing;
    if (read == NoteFile::ReadResult::TooLarge) {
        ctx.prompt().notify(NoteFile::TooLargeMessage(notePath), kTitle,
                            PromptService::Icon::Warning);
        return Result::NotSent;
    }
    // Content without a separator counts as having no details, even when it is not empty.
    if (read != NoteFile::ReadResult::Ok || !content.contains(NoteFile::kSeparator)) {
        ctx.prompt().notify(QStringLiteral("There is no details in the selected Note."), kTitle,
                            PromptService::Icon::Information);
        return Result::NoDetails;
    }
    const QString text = NoteFile::Parse(content).text;
    // split keeps empty parts, so "a;" gives two entries and goes down the group path.
    const QStringList list = keys.split(QLatin1Char(';'));
    if (list.size() > 1)
        return SendToGroup(ctx, text, list);
    // The self check applies only to a single recipient.
    if (isLocal(ctx, list.first())) {
        ctx.prompt().notify(QStringLiteral("you could not send notes to yourself!"), kTitle,
                            PromptService::Icon::Information);
        return Result::ToSelf;
    }
    return OpenChatWithNote(ctx, text, list.first());
}

} // namespace NoteSender
