/*
 * Reads and writes the reminders file. Each reminder is one CR LF ended line of eight fields
 * joined by kSeparator, and bytes and text are converted through Cp1252Kept. Load parses the file
 * into the list, skips lines that fail the checks and keeps a .bad copy of the bytes it read. Save
 * serializes the list, drops one-time reminders whose day has passed, and hands the bytes to the
 * file write queue.
 */
#include "reminders/ReminderFile.h"
#include "reminders/RemindersLog.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "platform/Cp1252Kept.h"
#include "platform/FileLock.h"
#include "platform/FileWriteQueue.h"
#include "platform/UserFile.h"
#include "reminders/ReminderList.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace ReminderFile {

namespace {

const QString kTitle = QStringLiteral("Velmora");
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kFields = 8;

bool writePrivate(const QString &path, const QByteArray &bytes, QString *error)
{
    // The folder is created first, as the file may be written where none exists yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Two copies on one home that end together write one after the other.
    FileLock lock(path);
    if (!lock.lock()) {
        if (error)
            *error = lock.errorString();
        return false;
    }
    // The permissions let only the owner read and write the file.
    return UserFile::Write(path, bytes, error, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A field on one line of the file: no separator, CR LF as a lone LF.
QString fileField(QString text)
{
    // Removing the separator keeps each line at eight fields on reading; CR LF ends a line, so a
    // text's line breaks are kept as lone LF.
    text.remove(kSeparator);
    text.replace(kCrLf, QStringLiteral("\n"));
    return text;
}

bool validRow(const ReminderRow &r, const QSet<QString> &dates)
{
    // Read as written: a time the clock skips on its day is still a time.
    const LocalTime::Reading due = ReminderDates::Read(r.Date);
    // Refused: a date that does not read, one with seconds, or one an earlier line already holds;
    // the first line with a given Date wins.
    if (!due.isValid() || due.time.second() != 0 || dates.contains(r.Date))
        return false;
    if (r.kind() < 0 || r.kind() >= kReminderKinds)
        return false;
    return r.Repeat == QLatin1String("0") || r.Repeat == QLatin1String("1");
}

} // namespace

QString Path(const AppContext &ctx)
{
    return ModCommon::JoinPath(ctx.paths.programFolder, kName);
}

Parsed Parse(const QString &text, const QDateTime &now)
{
    Parsed parsed;
    QSet<QString> dates;
    // Milliseconds are dropped so it compares like a due time, which has none.
    const QTime nowTime = QTime(now.time().hour(), now.time().minute(), now.time().second());
    const QStringList lines = text.split(kCrLf);
    for (int n = 0; n < lines.size(); ++n) {
        if (lines.at(n).isEmpty())
            continue;
        // Extra fields past the eighth are ignored.
        const QStringList f = lines.at(n).split(kSeparator);
        if (f.size() < kFields) {
            // Numbers count from 1 and include blank lines, so they match the file as an editor
            // shows it.
            parsed.badLines.append(n + 1);
            continue;
        }
        ReminderRow r{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], QString(), QString()};
        if (!validRow(r, dates)) {
            parsed.badLines.append(n + 1);
            continue;
        }
        const LocalTime::Reading due = ReminderDates::Read(r.Date);
        // Only the times of day are compared, whatever the date: at 14:30 a reminder due at 09:00
        // gets "1", one due at 18:00 gets "0".
        r.Clear = nowTime > due.time ? QStringLiteral("1") : QStringLiteral("0");
        r.Sort = ReminderDates::Sort(due.date);
        dates.insert(r.Date);
        parsed.rows.append(r);
    }
    return parsed;
}

QString Serialize(const QList<ReminderRow> &rows, const QDate &today)
{
    QString text;
    for (const ReminderRow &r : rows) {
        const LocalTime::Reading due = ReminderDates::Read(r.Date);
        // A one-time reminder whose date does not read or lies before today is dropped; a
        // repeating one is always kept.
        if (!r.repeats() && (!due.isValid() || due.date < today))
            continue;
        const QStringList fields = {r.Date,        r.Title, r.Details, r.Users,
                                    r.Application, r.Type,  r.HostIP,  r.Repeat};
        for (int i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text += kSeparator;
            text += fileField(fields.at(i));
        }
        text += kCrLf;
    }
    return text;
}

void Load(AppContext &ctx, ReminderList &list)
{
    list.clear();
    const QString path = Path(ctx);
    QFile file(path);
    // A missing or unreadable file leaves the list empty and shows no message.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    const Parsed parsed = Parse(Cp1252Kept::toUnicode(bytes), ctx.clock().now());
    for (const ReminderRow &r : parsed.rows)
        list.add(r);
    if (parsed.badLines.isEmpty())
        return;
    QStringList numbers;
    for (int n : parsed.badLines)
        numbers.append(QString::number(n));
    const QString badPath = path + QStringLiteral(".bad");
    QString error;
    // The raw bytes are kept rather than the decoded text, so the copy matches the file byte for
    // byte.
    const bool kept = writePrivate(badPath, bytes, &error);
    qCWarning(lcReminders, "reminders file %s: unreadable line(s) %s skipped", qUtf8Printable(path),
              qUtf8Printable(numbers.join(QStringLiteral(", "))));
    ctx.prompt().notify(
        QStringLiteral("Some lines of the reminders file could not be read and were skipped "
                       "(line %1). ")
                .arg(numbers.join(QStringLiteral(", "))) +
            (kept ? QStringLiteral("The file as it was read is kept as %1.").arg(badPath)
                  : QStringLiteral("Its copy %1 could not be written: %2").arg(badPath, error)),
        kTitle, PromptService::Icon::Warning);
}

void Save(AppContext &ctx, const ReminderList &list)
{
    const QString path = Path(ctx);
    const QByteArray bytes =
        Cp1252Kept::fromUnicode(Serialize(list.rows(), ctx.clock().now().date()));
    PromptService &prompt = ctx.prompt();
    // Another copy on the same home may hold the file: the queue's own thread
    // writes it once it is free, and a later save that comes first replaces
    // this one.
    ctx.fileWrites().replace(
        path, bytes,
        [&prompt, path](const QString &error) {
            // This may run after Save has returned: path is captured by value, and prompt,
            // captured by reference, must outlive the queued write.
            qCWarning(lcReminders, "reminders not saved to %s: %s", qUtf8Printable(path),
                      qUtf8Printable(error));
            prompt.notify(QStringLiteral("The reminders could not be saved to %1: %2\nThe file "
                                         "keeps the reminders it held before.")
                              .arg(path, error),
                          kTitle, PromptService::Icon::Warning);
        },
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace ReminderFile
