#pragma once

#include "transfer/records/MailReader.h"

// The mail reader stands on GMime, which with GLib and GIO is the largest
// load of a start: it is a module of its own, loaded the first time a mail is
// read (see OnDemandLibrary), and these are its entry points.
namespace MailReaderModule {
inline constexpr const char *kName = "velmora_mail";
inline constexpr const char *kRead = "velmora_mail_read";
inline constexpr const char *kWithHeader = "velmora_mail_with_header";
} // namespace MailReaderModule

extern "C" {
// MailReader::Read: true with the mail filled in, false when it is no mail.
bool velmora_mail_read(const QByteArray &raw, MailReader::Mail &mail);
// MailReader::WithHeader: true with out filled in, false when it is no mail.
bool velmora_mail_with_header(const QByteArray &raw, const QString &htmlHeader,
                              const QString &textHeader, QByteArray &out);
}
