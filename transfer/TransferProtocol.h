#pragma once

#include "platform/CodePage.h"

#include <QByteArray>
#include <QString>

#include <optional>

class AppContext;

// The item-transfer dialogue on TCP: codes, the messages with fields, and how
// the two ends read them. Everything on the wire is 8-bit text in the office's
// code page (Windows-1252 unless chosen otherwise), fields joined by "^"; item
// data follows "RQD" with no code in front.
namespace ItemTransferProtocol {

inline constexpr quint16 kPort = 7001;
// A file goes out in blocks of this many bytes.
inline constexpr qint64 kBlockSize = 4000;
// Peers read sizes as 32-bit signed numbers: an item of 2 GiB or more cannot
// be announced to them.
inline constexpr qint64 kMaxItemSize = 0x7fffffff;
// Every code is three capital letters.
inline constexpr int kCodeLength = 3;

inline const QByteArray kGreeting = QByteArrayLiteral("UDT");
inline const QByteArray kAccepted = QByteArrayLiteral("ACT");
inline const QByteArray kRefused = QByteArrayLiteral("RST");
inline const QByteArray kTransfer = QByteArrayLiteral("TRS");
inline const QByteArray kRequestHeader = QByteArrayLiteral("RQH");
inline const QByteArray kHeader = QByteArrayLiteral("TBT");
inline const QByteArray kRequestData = QByteArrayLiteral("RQD");
inline const QByteArray kItemDone = QByteArrayLiteral("CSE");
inline const QByteArray kQuit = QByteArrayLiteral("QUT");
inline const QByteArray kBreak = QByteArrayLiteral("BRK");

inline const QString kFileKind = QStringLiteral("File");
inline const QString kMessageKind = QStringLiteral("Message");
inline const QString kOfflineMode = QStringLiteral("Offline");

// The kinds whose data is one record of text, stored as it completes.
inline bool IsTextKind(const QString &kind)
{
    return kind == QLatin1String("Contact") || kind == QLatin1String("Calendar") ||
           kind == QLatin1String("Journal") || kind == QLatin1String("Task") ||
           kind == QLatin1String("Note");
}

// What a send window carries: "File^name^folder" for a file, or
// "kind^name^content" for an item of text.
struct TransferRequest
{
    QString kind;
    QString name;
    QString folderOrContent;
};
// A file name may hold "^" (a folder cannot start the name); the content of a
// text item is everything after its name.
TransferRequest ParseTransferRequest(const QString &details);

// The sender's identity: "UDT^" and the five values of this copy's user,
// then the empty item kind.
QByteArray IdentityMessage(const AppContext &ctx);
QByteArray TransferHeader(const QString &hostIp, qint64 totalBytes);
// "TBT^kind^name^size". A character of the name that the code page lacks
// travels as "&#N;" (CodePageKept), which our copies read back; a copy that
// does not know the form keeps the reference as part of a legal name.
QByteArray ItemHeader(const QString &kind, const QString &name, qint64 size,
                      const CodePage &page = CodePage::windows1252());

struct ItemHeaderFields
{
    QString kind;
    QString name;
    qint64 size = 0;
};
// "TBT^kind^name^size": the kind is the first field, the size the last, the
// name all between, so a "^" in a name stays in the name. Nothing for a
// header without a size in 0 .. kMaxItemSize.
std::optional<ItemHeaderFields> ParseItemHeader(const QByteArray &message,
                                                const CodePage &page = CodePage::windows1252());

// Whether a message with fields ("UDT", "TRS", "TBT") has come whole. It
// carries no length, but each ends where the receiver can see it: the
// identity at the "^" before its empty last field, the transfer header once
// its count is followed by the total (which nobody reads), the item header
// once its size has begun after the third "^". A message that lacks a field,
// or whose name was cut at a "^", is not whole yet.
bool HasItsFields(const QByteArray &message);

// Field `index` of a message split at every "^" ("" when missing).
QString Field(const QByteArray &message, int index, const CodePage &page = CodePage::windows1252());

} // namespace ItemTransferProtocol
