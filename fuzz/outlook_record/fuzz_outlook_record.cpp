// Reads arbitrary text as the record of an Outlook item that a peer sends
// (the first byte picks the kind), sets every value on an item as the store
// does, and writes timed items as the store's calendar file and reads that
// back. Stops on any sanitizer report.
#include "platform/Cp1252.h"
#include "platform/pim/CalendarFile.h"
#include "platform/pim/PimItem.h"
#include "transfer/records/OutlookItemRecord.h"

#include <QDateTime>
#include <QStringList>

#include <array>
#include <cstdint>

namespace {

struct Kind
{
    const char *text;
    PimItemKind kind;
};

constexpr std::array<Kind, 5> kKinds{{
    {"Contact", PimItemKind::Contact},
    {"Calendar", PimItemKind::Appointment},
    {"Journal", PimItemKind::Journal},
    {"Note", PimItemKind::Note},
    {"Task", PimItemKind::Task},
}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const Kind &kind = kKinds[data[0] % kKinds.size()];
    const QString text = Cp1252::toUnicode(
        QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    const QString kindText = QString::fromLatin1(kind.text);
    QStringList records = kind.kind == PimItemKind::Contact ? OutlookItemRecord::SplitContacts(text)
                                                            : QStringList{text};
    records =
        records.first(std::min<qsizetype>(records.size(), OutlookItemRecord::kMaxContactsPerItem));
    const QDateTime now(QDate(2026, 12, 15), QTime(9, 0));
    for (const QString &record : std::as_const(records)) {
        PimItem item;
        item.kind = kind.kind;
        for (const OutlookItemRecord::Value &v : OutlookItemRecord::Read(kindText, record, now))
            item.set(v.property, v.value);
        (void)OutlookItemRecord::Write(kindText, item.properties);
        if (kind.kind == PimItemKind::Contact)
            continue;
        const QByteArray file =
            CalendarFile::Write(kind.kind, item.properties, QStringLiteral("u"));
        (void)CalendarFile::Read(file);
    }
    return 0;
}
