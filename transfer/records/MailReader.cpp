/*
 * Resolves each entry point of the mail module the first time it is needed and forwards the call
 * to it, turning a module that cannot be loaded, or a false return, into std::nullopt.
 */
#include "transfer/records/MailReader.h"

#include "platform/OnDemandLibrary.h"
#include "transfer/records/MailReaderModule.h"

namespace MailReader {

// The library's own folder is where its module lies.
namespace {
const void *const kAnchor = reinterpret_cast<const void *>(&MailReader::Read);
} // namespace

std::optional<Mail> Read(const QByteArray &raw)
{
    // Resolved once per process and kept: if the lookup fails, it is not tried again and every
    // later call returns nullopt at once.
    static const auto read = OnDemandLibrary::resolveAs<decltype(&velmora_mail_read)>(
        MailReaderModule::kName, MailReaderModule::kRead, kAnchor);
    Mail mail;
    if (!read || !read(raw, mail))
        return std::nullopt;
    return mail;
}

std::optional<QByteArray> WithHeader(const QByteArray &raw, const QString &htmlHeader,
                                     const QString &textHeader)
{
    static const auto withHeader = OnDemandLibrary::resolveAs<decltype(&velmora_mail_with_header)>(
        MailReaderModule::kName, MailReaderModule::kWithHeader, kAnchor);
    QByteArray out;
    if (!withHeader || !withHeader(raw, htmlHeader, textHeader, out))
        return std::nullopt;
    return out;
}

} // namespace MailReader
