/*
 * Builds and reads the "^"-joined messages of the item-transfer dialogue, and the "^"-joined text
 * a send window is handed. Outgoing messages are put together as text and encoded in the wire code
 * page. Item headers go through CodePageKept, both ways, so a name survives characters the page
 * lacks. A reader first asks HasItsFields whether the buffered bytes hold a whole message, then
 * takes values out with ParseItemHeader or Field.
 */
#include "transfer/TransferProtocol.h"

#include "core/AppContext.h"
#include "platform/CodePageKept.h"

#include <algorithm>

namespace ItemTransferProtocol {

namespace {

const QChar kSep = QLatin1Char('^');

} // namespace

// A string with no "^" at all is taken as the kind alone, with name and folderOrContent left
// empty.
TransferRequest ParseTransferRequest(const QString &details)
{
    TransferRequest request;
    const qsizetype first = details.indexOf(kSep);
    if (first < 0) {
        request.kind = details;
        return request;
    }
    request.kind = details.left(first);
    const QString rest = details.mid(first + 1);
    qsizetype split = -1;
    if (request.kind == kFileKind) {
        // The folder is a full path; a file name never holds a "/".
        split = rest.indexOf(QStringLiteral("^/"));
        // If the folder is not absolute, the split falls back to the last "^", so a "^" inside the
        // name still stays with the name.
        if (split < 0)
            split = rest.lastIndexOf(kSep);
    } else {
        split = rest.indexOf(kSep);
    }
    // One "^" after the kind gives just a name; folderOrContent stays empty.
    if (split < 0) {
        request.name = rest;
        return request;
    }
    // Example: "File^a^b.txt^/home/u" gives rest "a^b.txt^/home/u"; "^/" is found at 7, so the
    // name is "a^b.txt" and the folder is "/home/u".
    request.name = rest.left(split);
    request.folderOrContent = rest.mid(split + 1);
    return request;
}

QByteArray IdentityMessage(const AppContext &ctx)
{
    // ctx.CurrentUser is dereferenced without a check, so a current user must be set before this
    // is called.
    const clsUser &me = *ctx.CurrentUser;
    // Seven fields give six "^". The empty last field leaves a trailing "^", which is what
    // HasItsFields waits for before treating a "UDT" message as whole. The nickname alone keeps
    // its case.
    const QStringList fields{QStringLiteral("UDT"),
                             me.Username().toUpper(),
                             me.Hostname().toUpper(),
                             me.GroupName.toUpper(),
                             me.NickName(),
                             me.UserGender.toUpper(),
                             QString()};
    return ctx.wireCodePage().fromUnicode(fields.join(kSep));
}

QByteArray TransferHeader(const QString &hostIp, qint64 totalBytes)
{
    // The fields hold only ASCII: the IP, the count 1 and the decimal total.
    return QStringLiteral("TRS^%1^1^%2").arg(hostIp).arg(totalBytes).toLatin1(); // digits and dots
}

QByteArray ItemHeader(const QString &kind, const QString &name, qint64 size, const CodePage &page)
{
    // A name the code page cannot carry whole travels with references to
    // the characters it lacks, which our copies read back.
    return CodePageKept::fromUnicode(page,
                                     QStringLiteral("TBT^%1^%2^%3").arg(kind, name).arg(size));
}

std::optional<ItemHeaderFields> ParseItemHeader(const QByteArray &message, const CodePage &page)
{
    // Decoding through CodePageKept turns the character references ItemHeader wrote back into the
    // characters they stand for.
    const QString text = CodePageKept::toUnicode(page, message);
    const qsizetype first = text.indexOf(kSep);
    const qsizetype second = first < 0 ? -1 : text.indexOf(kSep, first + 1);
    const qsizetype last = text.lastIndexOf(kSep);
    if (second < 0 || last < second)
        return std::nullopt;
    bool ok = false;
    // The size is whatever follows the last "^". The conversion fails on an empty or non-numeric
    // tail.
    const qint64 size = QStringView(text).mid(last + 1).toLongLong(&ok);
    // The upper bound matches what 32-bit peers can read. A negative or larger size makes the
    // whole header unreadable rather than being clamped.
    if (!ok || size < 0 || size > kMaxItemSize)
        return std::nullopt;
    // Example: "TBT^File^a^b^120" has first=3, second=8 and last=12. That gives kind "File", name
    // "a^b" and size 120.
    return ItemHeaderFields{text.mid(first + 1, second - first - 1),
                            text.mid(second + 1, last - second - 1), size};
}

bool HasItsFields(const QByteArray &message)
{
    // Messages shorter than three bytes give a shorter code, which matches none of the codes and
    // ends in false.
    const QByteArrayView code =
        QByteArrayView(message).first(std::min<qsizetype>(kCodeLength, message.size()));
    // The count is taken over the raw bytes, before any decoding.
    const qsizetype separators = message.count('^');
    if (code == kGreeting)
        return separators >= 6;
    if (code == kTransfer)
        return separators >= 3;
    if (code != kHeader || separators < 3)
        return false;
    // With at least three "^", lastIndexOf cannot return -1. Example: "TBT^File^a^" is not whole
    // because its size is empty, while "TBT^File^a^12" is whole.
    const QByteArrayView size = QByteArrayView(message).sliced(message.lastIndexOf('^') + 1);
    // A tail with a non-digit means the name was cut at a "^" of its own, e.g. "TBT^File^a^b"
    // while "a^b.txt" is still arriving.
    return !size.isEmpty() &&
           std::all_of(size.begin(), size.end(), [](char c) { return c >= '0' && c <= '9'; });
}

QString Field(const QByteArray &message, int index, const CodePage &page)
{
    return page.toUnicode(message).split(kSep).value(index);
}

} // namespace ItemTransferProtocol
