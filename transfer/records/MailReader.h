#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads saved mails (RFC 5322 messages) and writes them back with a note in
// front of the body. A file that is not such a message (a compound-file
// message of another mail program, empty or headerless bytes) is not read.
namespace MailReader {

struct Mail
{
    QString subject;
    QString from;
    QString senderAddress; // the bare address of the first sender, "" when none
    QString to;            // the To recipients as one line
    QString htmlBody;      // empty when the mail has no HTML body
    QString textBody;
};

std::optional<Mail> Read(const QByteArray &raw);

// The mail with htmlHeader in front of its HTML body when it has one, else
// with textHeader in front of its plain body; nothing when it cannot be read.
std::optional<QByteArray> WithHeader(const QByteArray &raw, const QString &htmlHeader,
                                     const QString &textHeader);

} // namespace MailReader
