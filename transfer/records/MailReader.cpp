#include "transfer/records/MailReader.h"

#include "platform/OnDemandLibrary.h"
#include "transfer/records/MailReaderModule.h"

namespace MailReader {

namespace {

template<typename Entry> Entry entry(const char *symbol)
{
    return reinterpret_cast<Entry>(OnDemandLibrary::resolve(
        MailReaderModule::kName, symbol, reinterpret_cast<const void *>(&MailReader::Read)));
}

} // namespace

std::optional<Mail> Read(const QByteArray &raw)
{
    static const auto read = entry<decltype(&velmora_mail_read)>(MailReaderModule::kRead);
    Mail mail;
    if (!read || !read(raw, mail))
        return std::nullopt;
    return mail;
}

std::optional<QByteArray> WithHeader(const QByteArray &raw, const QString &htmlHeader,
                                     const QString &textHeader)
{
    static const auto withHeader =
        entry<decltype(&velmora_mail_with_header)>(MailReaderModule::kWithHeader);
    QByteArray out;
    if (!withHeader || !withHeader(raw, htmlHeader, textHeader, out))
        return std::nullopt;
    return out;
}

} // namespace MailReader
