/*
 * Holds the fixed table of Outbox kinds in tree order and the lookups on it: find a kind by key,
 * and build a node's text with its count and the window caption for a kind.
 */
#include "OutboxExe/OutboxKind.h"

namespace OutboxKinds {

const QList<OutboxKind> &All()
{
    // Built once, on the first call. The pointers that Find returns point into this list and stay
    // valid for the rest of the run.
    static const QList<OutboxKind> kinds{
        {"Message", "Mails", "EMAIL", "*.Message", "Size", "Outbox [Mails] of user "},
        {"Contact", "Contacts", "CONTACT", "*.Contact", "Full Name", "Outbox [Contacts] of user "},
        {"Calendar", "Appointments", "CALENDAR", "*.Calendar", "Subject",
         "Outbox [Appointments] of user "},
        {"Journal", "Journals", "JOURNAL", "*.Journal", "Subject", "Outbox [Journals] of user "},
        {"Task", "Tasks", "TASK", "*.Task", "Subject", "Outbox [Tasks] of user "},
        {"Note", "Notes", "NOTE", "*.Note", "Size", "Outbox [Notes] of user "},
        {"Mes", "Instant Messages", "INSTANT", "instant.mes", "Size",
         "Outbox [Instant Messages] of user "},
        {"Files", "Files", "FILE", "File@D@*.*", "Filename", "Outbox [Files] of user "},
    };
    return kinds;
}

const OutboxKind *Find(const QString &key)
{
    // Linear scan with a case-sensitive compare, so "message" finds nothing.
    for (const OutboxKind &kind : All())
        if (kind.key == key)
            return &kind;
    return nullptr;
}

QString NodeText(const OutboxKind &kind, qint64 count)
{
    // A zero or negative count gives the bare text. For example, 3 gives "Mails (3)" and 0 gives
    // "Mails".
    if (count <= 0)
        return kind.text;
    return kind.text + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

QString Caption(const OutboxKind &kind, const QString &displayName)
{
    // Kind prefix, then the display name, then the fixed suffix, e.g. "Outbox [Tasks] of user " +
    // name + suffix.
    return kind.caption + displayName + QStringLiteral(" - Velmora");
}

} // namespace OutboxKinds
