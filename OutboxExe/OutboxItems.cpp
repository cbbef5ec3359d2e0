/*
 * Turns stored Outbox items into display text. A record is split into fields, and each shown field
 * becomes a line of label padded to a column, colon and value. Mail files go through MailReader
 * into sender, recipients, subject and body. Files are read only when regular and not links, and
 * only up to a size limit.
 */
#include "OutboxExe/OutboxItems.h"

#include "platform/CodePage.h"
#include "transfer/records/MailReader.h"
#include "transfer/records/OutlookItemRecord.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace OutboxItems {

namespace {

const QString kNone = QStringLiteral("(None)");
const QString kCrLf = QStringLiteral("\r\n");

// A shown line: the field's position in the split record and its label.
struct Entry
{
    int field;
    QString label;
};

QList<Entry> contactEntries()
{
    QList<Entry> out;
    const auto layout = OutlookItemRecord::Layout(QStringLiteral("Contact"));
    for (int i = 0; i < int(layout.size()); ++i) {
        if (!layout[i].property)
            continue; // the field after each address type is shown nowhere
        // Field 0 of a record is never shown, so layout position i shows field i + 1.
        const int field = i + 1;
        // Field 105 takes the label "Unread" in place of its property name.
        out.append({field, field == 105 ? QStringLiteral("Unread")
                                        : QString::fromLatin1(layout[i].property)});
    }
    return out;
}

QList<Entry> numbered(const QStringList &labels)
{
    QList<Entry> out;
    // Labels are numbered from 1 in the same way.
    for (int i = 0; i < labels.size(); ++i)
        out.append({i + 1, labels.at(i)});
    return out;
}

QList<Entry> journalEntries()
{
    return numbered({"BillingInformation", "Body", "Categories", "Companies", "ContactNames",
                     "DocPosted", "DocPrinted", "DocRouted", "DocSaved", "Duration", "Start",
                     "MessageClass", "Mileage", "NoAging", "End", "Subject", "Type", "UnRead"});
}

QList<Entry> taskEntries()
{
    return numbered({"ActualWork",
                     "BillingInformation",
                     "Body",
                     "CardData",
                     "Categories",
                     "Companies",
                     "Complete",
                     "ContactNames",
                     "DateCompleted",
                     "DueDate",
                     "InternetCodepage",
                     "MessageClass",
                     "Mileage",
                     "NoAging",
                     "Ordinal",
                     "Owner",
                     "PercentComplete",
                     "ReminderOverrideDefault",
                     "ReminderPlaySound",
                     "ReminderSet",
                     "ReminderSoundFile",
                     "ReminderTime",
                     "Role",
                     "SchedulePlusPriority",
                     "StartDate",
                     "StatusOnCompletionRecipients",
                     "StatusUpdateRecipients",
                     "Subject",
                     "TeamTask",
                     "TotalWork"});
}

QString render(const QString &record, const QList<Entry> &entries, int labelColumn,
               bool lastLineBreak, const std::function<QString(int, const QString &)> &convert)
{
    if (record.isEmpty())
        return QString();
    const QStringList fields = record.split(OutlookItemRecord::kElementSeparator);
    // "label,:" makes two cells. With labelColumn 12, "Body" is padded to 12 letters and ":" to 3,
    // so the value starts at column 15.
    const QList<int> stops{0, labelColumn, labelColumn + 3};
    QString out;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        // Fields past the record's end are left out with their labels.
        if (entry.field >= fields.size())
            continue;
        out += FormatFieldLine(entry.label + QStringLiteral(",:"), stops);
        out += convert ? convert(entry.field, fields.at(entry.field)) : fields.at(entry.field);
        // Journals and tasks end on CRLF, while contacts and notes break only between lines.
        if (lastLineBreak || i + 1 < entries.size())
            out += kCrLf;
    }
    return out;
}

QByteArray readBounded(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    // Links and anything not a regular file read as empty, as does a file that won't open.
    if (info.isSymLink() || !info.isFile())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // A larger file is cut at limit bytes rather than refused.
    return file.read(limit);
}

} // namespace

QString ReadTextFile(const QString &path, const CodePage &page)
{
    return page.toUnicode(readBounded(path, kMaxTextFile));
}

QString PadText(const QString &text, int width)
{
    // Longer text is kept whole, pushing the next cell past its stop.
    return text.size() >= width ? text : text.leftJustified(width, QLatin1Char(' '));
}

QString FormatFieldLine(const QString &spec, const QList<int> &stops)
{
    const QStringList cells = spec.split(QLatin1Char(','));
    // The line opens with stops[0] spaces, or none when stops is empty. n stops place at most n −
    // 1 cells, and the rest are dropped.
    QString line(stops.value(0), QLatin1Char(' '));
    for (qsizetype i = 0; i < cells.size() && i + 1 < stops.size(); ++i)
        line += PadText(cells.at(i), stops.at(i + 1) - stops.at(i));
    return line;
}

QString FormatContactItem(const QString &record)
{
    // A file of several contacts shows the first of them.
    const QString first = record.section(OutlookItemRecord::kContactSeparator, 0, 0);
    return render(first, contactEntries(), 30, false, [](int field, const QString &value) {
        // Field 42 shows "Male" when it holds "1" and "Female" otherwise; other fields pass
        // through.
        if (field != 42)
            return value;
        return value == QLatin1String("1") ? QStringLiteral("Male") : QStringLiteral("Female");
    });
}

QString FormatNoteItem(const QString &record)
{
    // An empty body or empty categories show "(None)".
    return render(record, numbered({"Body", "Categories"}), 12, false,
                  [](int, const QString &value) { return value.isEmpty() ? kNone : value; });
}

QString FormatJournalItem(const QString &record)
{
    return render(record, journalEntries(), 20, true, nullptr);
}

QString FormatTaskItem(const QString &record)
{
    return render(record, taskEntries(), 25, true, nullptr);
}

MailItem ReadMailItem(const QString &path)
{
    MailItem item;
    if (const std::optional<MailReader::Mail> mail =
            MailReader::Read(readBounded(path, kMaxMailFile))) {
        item.from = mail->senderAddress;
        item.to = mail->to;
        item.subject = mail->subject;
        item.html = !mail->htmlBody.isEmpty();
        // The HTML body wins, and the text body is used only when there is no HTML.
        item.body = item.html ? mail->htmlBody : mail->textBody;
    }
    // Empty header fields show "(None)", and so do all of them when the file can't be read; the
    // body then stays empty.
    for (QString *value : {&item.from, &item.to, &item.subject})
        if (value->isEmpty())
            *value = kNone;
    return item;
}

} // namespace OutboxItems
