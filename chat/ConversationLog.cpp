#include "chat/ConversationLog.h"

#include "chat/ChatLogFile.h"
#include "chat/ChatLogging.h"
#include "core/AppContext.h"
#include "platform/Clock.h"
#include "platform/FileWriteQueue.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"

void WriteConversationLog(AppContext &ctx, const RichTextBox &box, const QString &label,
                          const QString &failureText)
{
    if (box.Text().isEmpty())
        return;
    WriteConversationLog(ctx, box.TextRTF().toLatin1(), label, failureText);
}

namespace {

std::function<void(const QString &)> failureTeller(AppContext &ctx, const QString &failureText)
{
    PromptService &prompt = ctx.prompt();
    return [&prompt, failureText](const QString &error) {
        qCWarning(lcChat, "conversation not written to the day log: %s", qUtf8Printable(error));
        prompt.notify(failureText + error, QStringLiteral("Velmora"),
                      PromptService::Icon::Information);
    };
}

} // namespace

void WriteConversationLog(AppContext &ctx, const QByteArray &richText, const QString &label,
                          const QString &failureText, QDateTime when)
{
    if (richText.isEmpty())
        return;
    if (!when.isValid())
        when = ctx.clock().now();
    WriteConversationLog(
        ctx,
        [label, richText, when](const QString &folder) {
            return QList<UserFile::Planned>{{ChatLogFile::DayFile(folder, when.date()),
                                             ChatLogFile::EntryRtf(label, richText, when),
                                             {}}};
        },
        failureText);
}

void WriteConversationLog(AppContext &ctx, UnshownMessages::Make make, const QString &failureText)
{
    const QString folder = ctx.UserOpt ? UserOptForm(ctx).txtLogPath.Text : QString();
    const auto failed = failureTeller(ctx, failureText);
    QString error;
    const QString path = ChatLogFile::DayFile(folder, ctx.clock().now().date(), &error);
    if (path.isEmpty()) {
        failed(error);
        return;
    }
    // Another program may hold the day's file, and it may be large: the
    // entries are made and written by the queue's own thread, in the order of
    // closing. Making one reads and writes the conversation again, pictures
    // and all, which the window does not wait for either.
    ctx.fileWrites().append(
        path, [make = std::move(make), folder] { return make(folder); }, failed);
}
