/*
 * Checks received records against two per-command tables. layouts() gives, for each command, the
 * field with the sender's address, the fields holding user, host and department names, and which
 * of those are the sender's own Username and Hostname; textFields() lists each command's other
 * short fields. namesAreSane bounds the length of both groups and rejects control characters in
 * them, namesTheUserAtSource compares the sender's names with the user known at the source
 * address, and senderAddressField exposes the address position. Commands are looked up in upper
 * case, and a command found in neither table passes both checks.
 */
#include "core/RecordCheck.h"

#include "core/MessageRecord.h"
#include "core/clsUser.h"

#include <QHash>
#include <QList>

#include <algorithm>

namespace RecordCheck {

namespace {

// A user or host of -1 means that name is not compared, because sameName accepts any negative
// field. For example, LGN {2, {1, 3, 5}} leaves both at -1, so its names are only bounded.
struct Layout
{
    int address;           // the sender's own IP address
    QList<int> nameFields; // user, host and department names
    int user = -1;         // the sender's own Username
    int host = -1;         // the sender's own Hostname
};

// The table is a function-local static, built once on the first call and never changed afterwards.
const QHash<QString, Layout> &layouts()
{
    // LGN, USR and POG carry the sender's names too (user 3, host 1), but they
    // are how a copy learns who is at an address, so they are not held to it.
    static const QHash<QString, Layout> table = {
        {QStringLiteral("LGN"), {2, {1, 3, 5}}},
        {QStringLiteral("USR"), {2, {1, 3, 5}}},
        {QStringLiteral("POG"), {2, {1, 3, 5}}},
        {QStringLiteral("PNG"), {2, {}}},
        {QStringLiteral("IDN"), {2, {}}},
        {QStringLiteral("STA"), {2, {3, 4, 6}, 4, 3}},
        {QStringLiteral("CHT"), {2, {3, 7, 8}, 7, 3}},
        {QStringLiteral("BLO"), {2, {3, 4}, 4, 3}},
        {QStringLiteral("CHF"), {2, {3, 4, 8}, 3, 4}},
        {QStringLiteral("INV"), {2, {1, 3, 4}, 1, 3}},
        {QStringLiteral("VCT"), {2, {3, 4}, 4, 3}},
        {QStringLiteral("VCL"), {2, {3, 4}, 4, 3}},
        {QStringLiteral("QUT"), {2, {1, 3}, 3, 1}},
        {QStringLiteral("CST"), {2, {3, 4, 5}, 3, 4}},
        {QStringLiteral("GCH"), {2, {1, 3}}},
        {QStringLiteral("NCH"), {2, {4, 5}, 4, 5}},
        {QStringLiteral("GEN"), {2, {4, 5}, 4, 5}},
        {QStringLiteral("MOP"), {2, {3, 4, 5}, 3, 4}},
        {QStringLiteral("GIV"), {2, {3}, 3}},
        {QStringLiteral("GAD"), {2, {1, 3}, 1, 3}},
        {QStringLiteral("GRV"), {2, {3}, 3}},
        {QStringLiteral("GCT"), {2, {5, 7, 8}, 5, 7}},
        {QStringLiteral("GST"), {2, {3, 5, 6}, 3, 5}},
        {QStringLiteral("RMD"), {-1, {2, 3, 5}, 2, 3}},
    };
    return table;
}

// The other short fields of each command: display names, status and gender
// texts, times, kinds and flags. What is not listed is a message body.
const QHash<QString, QList<int>> &textFields()
{
    static const QHash<QString, QList<int>> table = {
        {QStringLiteral("LGN"), {4, 6, 7, 8}}, {QStringLiteral("USR"), {4, 6, 7, 8}},
        {QStringLiteral("POG"), {4, 6, 7, 8}}, {QStringLiteral("STA"), {1, 5}},
        {QStringLiteral("CHT"), {4, 5, 6}},    {QStringLiteral("BLO"), {5, 6}},
        {QStringLiteral("CHF"), {5, 6}},       {QStringLiteral("VCT"), {1}},
        {QStringLiteral("QUT"), {4}},          {QStringLiteral("CST"), {1}},
        {QStringLiteral("NCH"), {3}},          {QStringLiteral("GEN"), {3}},
        {QStringLiteral("MOP"), {1}},          {QStringLiteral("RMD"), {4}},
        {QStringLiteral("BLK"), {1}},
    };
    return table;
}

// The pointer leads into the static table, so it stays valid for the whole run.
const Layout *layoutOf(const MessageRecord &record)
{
    const auto it = layouts().constFind(record.f0.toUpper());
    return it == layouts().constEnd() ? nullptr : &*it;
}

bool isControl(QChar c)
{
    // Other_Control is the Unicode Cc category, which includes TAB, CR and LF.
    return c.category() == QChar::Other_Control;
}

bool saneText(const QString &text, int maxLength)
{
    // With kMaxNameLength 64, a 64-character name passes and a 65-character name fails.
    return text.size() <= maxLength && std::none_of(text.cbegin(), text.cend(), isControl);
}

bool sameName(const MessageRecord &record, int field, const QString &known)
{
    // The comparison ignores letter case, so "ALICE" matches "alice".
    return field < 0 || record.field(field).compare(known, Qt::CaseInsensitive) == 0;
}

} // namespace

int senderAddressField(const QString &command)
{
    const auto it = layouts().constFind(command.toUpper());
    // The answer is -1 both for an unknown command and for RMD, whose layout has no address field.
    return it == layouts().constEnd() ? -1 : it->address;
}

bool namesAreSane(const MessageRecord &record)
{
    // Commands missing from textFields, such as PNG, give an empty list here. BLK appears only in
    // this table, so its field 1 is its only check.
    for (int field : textFields().value(record.f0.toUpper())) {
        if (!saneText(record.field(field), kMaxTextLength))
            return false;
    }
    // Name fields get the tighter 64-character bound.
    const Layout *layout = layoutOf(record);
    if (!layout)
        return true;
    for (int field : layout->nameFields) {
        if (!saneText(record.field(field), kMaxNameLength))
            return false;
    }
    return true;
}

QString WithoutControls(QStringView text)
{
    QString out;
    // The output is never longer than the input, so one reservation covers it.
    out.reserve(text.size());
    for (QChar c : text) {
        if (!isControl(c))
            out += c;
    }
    return out;
}

bool namesTheUserAtSource(const MessageRecord &record, const clsUser *atSource)
{
    const Layout *layout = layoutOf(record);
    // With no layout or nobody known at the source, there is nothing to compare against, so the
    // record is accepted.
    if (!layout || !atSource)
        return true;
    return sameName(record, layout->user, atSource->Username()) &&
           sameName(record, layout->host, atSource->Hostname());
}

} // namespace RecordCheck
