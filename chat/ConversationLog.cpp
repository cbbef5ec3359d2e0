#include "chat/ConversationLog.h"

#include "chat/ChatLogFile.h"
#include "core/AppContext.h"
#include "platform/Clock.h"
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
    QString error;
    if (!ChatLogFile::AppendEntry(folder, label, richText, ctx.clock().now(), &error))
        ctx.prompt().notify(failureText + error, QStringLiteral("Velmora"),
                            PromptService::Icon::Information);
}
