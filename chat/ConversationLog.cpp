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

void WriteConversationLog(AppContext &ctx, const QByteArray &richText, const QString &label,
                          const QString &failureText)
{
    if (richText.isEmpty())
        return;
    const QString folder = ctx.UserOpt ? UserOptForm(ctx).txtLogPath.Text : QString();
    const QDateTime when = ctx.clock().now();
    PromptService &prompt = ctx.prompt();
    const auto failed = [&prompt, failureText](const QString &error) {
        qCWarning(lcChat, "conversation not written to the day log: %s", qUtf8Printable(error));
        prompt.notify(failureText + error, QStringLiteral("Velmora"),
                      PromptService::Icon::Information);
    };
    QString error;
    const QString path = ChatLogFile::DayFile(folder, when.date(), &error);
    if (path.isEmpty()) {
        failed(error);
        return;
    }
    // Another program may hold the day's file, and it may be large: the
    // entry is written by the queue's own thread, in the order of closing.
    ctx.fileWrites().append(path, ChatLogFile::EntryRtf(label, richText, when), failed);
}
