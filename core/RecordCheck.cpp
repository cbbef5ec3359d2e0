#include "core/RecordCheck.h"

#include "core/MessageRecord.h"

#include <QHash>
#include <QList>

namespace RecordCheck {

namespace {

struct Layout
{
    int address;           // the sender's own IP address
    QList<int> nameFields; // user, host and department names
};

const QHash<QString, Layout> &layouts()
{
    static const QHash<QString, Layout> table = {
        {QStringLiteral("LGN"), {2, {1, 3, 5}}},  {QStringLiteral("USR"), {2, {1, 3, 5}}},
        {QStringLiteral("POG"), {2, {1, 3, 5}}},  {QStringLiteral("PNG"), {2, {}}},
        {QStringLiteral("IDN"), {2, {}}},         {QStringLiteral("STA"), {2, {3, 4, 6}}},
        {QStringLiteral("CHT"), {2, {3, 7, 8}}},  {QStringLiteral("BLO"), {2, {3, 4}}},
        {QStringLiteral("CHF"), {2, {3, 4, 8}}},  {QStringLiteral("INV"), {2, {1, 3, 4}}},
        {QStringLiteral("VCT"), {2, {3, 4}}},     {QStringLiteral("VCL"), {2, {3, 4}}},
        {QStringLiteral("QUT"), {2, {1, 3}}},     {QStringLiteral("CST"), {2, {3, 4, 5}}},
        {QStringLiteral("GCH"), {2, {1, 3}}},     {QStringLiteral("NCH"), {2, {4, 5}}},
        {QStringLiteral("GEN"), {2, {4, 5}}},     {QStringLiteral("MOP"), {2, {3, 4, 5}}},
        {QStringLiteral("GAD"), {2, {}}},         {QStringLiteral("GRV"), {2, {}}},
        {QStringLiteral("GCT"), {2, {5, 7, 8}}},  {QStringLiteral("GST"), {-1, {3, 5, 6}}},
        {QStringLiteral("RMD"), {-1, {2, 3, 5}}},
    };
    return table;
}

bool saneName(const QString &name)
{
    if (name.size() > kMaxNameLength)
        return false;
    for (QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

int senderAddressField(const QString &command)
{
    const auto it = layouts().constFind(command.toUpper());
    return it == layouts().constEnd() ? -1 : it->address;
}

bool namesAreSane(const MessageRecord &record)
{
    const auto it = layouts().constFind(record.f0.toUpper());
    if (it == layouts().constEnd())
        return true;
    for (int field : it->nameFields) {
        if (!saneName(record.field(field)))
            return false;
    }
    return true;
}

} // namespace RecordCheck
