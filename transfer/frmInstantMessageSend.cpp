#include "transfer/frmInstantMessage.h"

#include "chat/ChatComposer.h"
#include "chat/ConversationLog.h"
#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/ModSend.h"
#include "core/OfflineQueue.h"
#include "core/UserDirectory.h"
#include "core/WindowRegistry.h"
#include "platform/SafeName.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RtfWriter.h"
#include "transfer/InstantMessageText.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHostAddress>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString kSendOfflineTitle = QStringLiteral("Offline Message");
const QString kVelmora = QStringLiteral("Velmora");

// The format the whole message has, which a queued or sent message keeps.
QTextCharFormat wholeMessageFormat(RichTextBox &box)
{
    box.setSelStart(0);
    box.setSelLength(box.Text().size());
    QTextCharFormat format;
    format.setForeground(box.SelColor());
    format.setFontFamilies({box.SelFontName()});
    format.setFontUnderline(box.SelUnderline());
    format.setFontPointSize(box.SelFontSize() > 0 ? box.SelFontSize() : 9);
    format.setFontWeight(box.SelBold() ? QFont::Bold : QFont::Normal);
    format.setFontItalic(box.SelItalic());
    format.setFontStrikeOut(box.SelStrikeThru());
    box.setSelLength(0);
    return format;
}

bool isKnownKey(const AppContext &ctx, const QString &user, const QString &host)
{
    const QString key = user + QLatin1Char('@') + host;
    if (ctx.lvwLastUsers.find(key))
        return true;
    for (const auto &entry : ctx.Users) {
        if (entry.value->userKey().toUpper() == key)
            return true;
    }
    return false;
}

} // namespace

void frmInstantMessage::cmdSend_Click()
{
    if (ChatComposer::TooLong(mCtx, *rtfmesSend, kSendOfflineTitle))
        return;
    if (cboUser->currentText().trimmed().isEmpty()) {
        mCtx.prompt().notify(QStringLiteral("Please specify the user to send Offline Message"),
                             kSendOfflineTitle, PromptService::Icon::Information);
        cboUser->setFocus();
        return;
    }
    QString user;
    QString host;
    if (!resolveRecipient(user, host)) {
        mCtx.prompt().notify(QStringLiteral("Please fill valid username and hostname!\r\n"
                                            "Ex: username@hostname"),
                             kVelmora, PromptService::Icon::Information);
        cboUser->setFocus();
        return;
    }

    if (UserDirectory::IsUserActive(mCtx, user, host)) {
        // Sent to the address of the user who matched: a host name as typed
        // may not be one the network resolves.
        QString byHost = host;
        const QString ip = UserDirectory::HostIpByHost(mCtx, byHost);
        SendInstantOnline(ip);
        SendAttachedFiles(ip);
    } else if (!QueueOffline(user, host)) {
        return;
    }
    WriteInstantMessageLog(user, host);
    close();
}

bool frmInstantMessage::resolveRecipient(QString &user, QString &host)
{
    if (!InstantMessageText::ParseRecipient(cboUser->currentText(), user, host))
        return false;
    user = user.toUpper();
    host = host.toUpper();
    // The two parts name the recipient's folder: each must be one plain name.
    if (!SafeName::isSafe(user) || !SafeName::isSafe(host) ||
        !SafeName::isSafe(user + QLatin1Char('@') + host))
        return false;
    // A host typed as an address is the host name of the user known there, so
    // a queued message waits where his copy will look for it.
    if (!QHostAddress(host).isNull())
        host = UserDirectory::HostNameByHost(mCtx, host).toUpper();
    return true;
}

QByteArray frmInstantMessage::uniformMessage() const
{
    const QString text = ModCommon::TrimCrLf(rtfmesSend->Text());
    if (text.isEmpty())
        return {};
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(text, wholeMessageFormat(*rtfmesSend));
    return RtfWriter::write(doc);
}

void frmInstantMessage::SendInstantOnline(const QString &ip)
{
    const QByteArray payload = uniformMessage();
    if (!payload.isEmpty())
        ModSend::SendChatText(mCtx, QString::fromLatin1(payload), ip, 0);
}

void frmInstantMessage::SendAttachedFiles(const QString &ip)
{
    const QString name = UserDirectory::UserNameByHost(mCtx, ip);
    for (const QString &path : std::as_const(mAttachedFiles)) {
        const QFileInfo info(path);
        WindowRegistry::ShowSendWindow(mCtx, name, ip,
                                       QStringLiteral("File^") + info.fileName() +
                                           QLatin1Char('^') + info.path(),
                                       QStringLiteral("File"));
    }
}

bool frmInstantMessage::QueueOffline(const QString &user, const QString &host)
{
    const QString key = user + QLatin1Char('@') + host;
    if (!isKnownKey(mCtx, user, host) &&
        mCtx.prompt().ask(key + QStringLiteral(" is not a user Velmora knows. The message waits "
                                               "until a user of that name and computer comes on "
                                               "line. Queue it anyway?"),
                          kSendOfflineTitle, PromptService::Buttons::YesNo,
                          PromptService::Icon::Question) != PromptService::Answer::Yes)
        return false;

    const QString folder = OfflineQueue::QueueFolder(mCtx, user, host, true);
    if (folder.isEmpty()) {
        mCtx.prompt().notify(QStringLiteral("The folder for ") + key +
                                 QStringLiteral(" could not be made; nothing was queued."),
                             kSendOfflineTitle, PromptService::Icon::Information);
        return false;
    }
    // What is queued goes unasked only to where he was last known; a note
    // kept for what already waits stays with it.
    OfflineQueue::NoteQueuedAddress(folder, OfflineQueue::LastKnownAddress(mCtx, key),
                                    !OfflineQueue::MessagesWait(mCtx, folder) &&
                                        !OfflineQueue::CopiesWait(folder));
    // A file that cannot be copied is left out; the message and the other
    // files are queued all the same, and the user hears which file stayed behind.
    const QStringList failed = OfflineQueue::CopyFilesToOffline(folder, mAttachedFiles);
    if (!failed.isEmpty())
        mCtx.prompt().notify(QStringLiteral("These files could not be queued:\r\n") +
                                 failed.join(QStringLiteral("\r\n")),
                             kSendOfflineTitle, PromptService::Icon::Information);
    // The file writer queues it once no other program holds the queue; the
    // window is gone by then, so a failure shows the text it could not keep.
    PromptService &prompt = mCtx.prompt();
    const QString text = rtfmesSend->Text();
    OfflineQueue::QueueInstantMessage(mCtx, folder, text, wholeMessageFormat(*rtfmesSend),
                                      mCtx.clock().now(), [&prompt, text](const QString &error) {
                                          prompt.notify(
                                              QStringLiteral("The message could not be queued : ") +
                                                  error + QStringLiteral("\r\n\r\n") + text,
                                              kSendOfflineTitle, PromptService::Icon::Information);
                                      });
    return true;
}

void frmInstantMessage::WriteInstantMessageLog(const QString &user, const QString &host)
{
    if (rtfmesSend->Text().isEmpty())
        return;
    const QString label = QStringLiteral("Offline Message to : ") + ModCommon::ProperCase(user) +
                          QLatin1Char('@') + ModCommon::ProperCase(host);
    // Handed to the file writer, like every day-log entry: a log another
    // program holds locked must not hold this window.
    WriteConversationLog(mCtx, *rtfmesSend, label,
                         QStringLiteral("Write Offline message in to log failed : "));
}
