#include "reminders/ReminderRow.h"

#include <QLocale>

namespace {

const char *const kCaptions[kReminderKinds] = {
    "Remind Me",        "Remind user",        "Run application", "Open website",
    "Log off computer", "Shut down computer", "Reboot computer"};
const char *const kPictures[kReminderKinds] = {"REMINDME", "REMINDUSER", "RUNEXE", "WEB",
                                               "LOGOFF",   "SHUTDOWN",   "REBOOT"};
const QString kKeyDateFormat = QStringLiteral("MM/dd/yyyy");
const QString kKeyTimeFormat = QStringLiteral("hh:mm:ss AP");
const QString kKeyFormat = kKeyDateFormat + QLatin1Char(' ') + kKeyTimeFormat;

bool inRange(int kind)
{
    return kind >= 0 && kind < kReminderKinds;
}

} // namespace

int ReminderRow::kind() const
{
    bool ok = false;
    const int k = Type.toInt(&ok);
    return ok && Type.size() == 1 ? k : -1;
}

namespace ReminderKinds {

QString Caption(int kind)
{
    return inRange(kind) ? QString::fromLatin1(kCaptions[kind]) : QString();
}

QString PictureKey(int kind)
{
    return inRange(kind) ? QString::fromLatin1(kPictures[kind]) : QString();
}

bool EndsSession(int kind)
{
    return kind >= 4 && kind <= 6;
}

QString SessionText(int kind)
{
    switch (kind) {
    case 4:
        return QStringLiteral("Log off Computer");
    case 5:
        return QStringLiteral("Shut down Computer");
    case 6:
        return QStringLiteral("Reboot Computer");
    default:
        return QString();
    }
}

QString OneLine(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("  "));
    t.replace(QLatin1Char('\n'), QLatin1String("  "));
    return t;
}

QString CellText(const ReminderRow &row)
{
    switch (row.kind()) {
    case 0:
        return row.Title;
    case 1:
        return OneLine(row.Details);
    case 2:
    case 3:
        return row.Application;
    default:
        return SessionText(row.kind());
    }
}

} // namespace ReminderKinds

namespace ReminderDates {

QString Key(const QDateTime &t)
{
    return QLocale::c().toString(t, kKeyFormat);
}

QString Key(const QDate &date, const QTime &time)
{
    return QLocale::c().toString(date, kKeyDateFormat) + QLatin1Char(' ') +
           QLocale::c().toString(time, kKeyTimeFormat);
}

QString Display(const QDateTime &t)
{
    // In the region's language, as the pane's and the editor's date boxes show it.
    return QLocale().toString(t, QStringLiteral("MMM dd,yyyy hh:mm:ss AP"));
}

QString Sort(const QDate &d)
{
    return QLocale::c().toString(d, QStringLiteral("yyyyMMdd"));
}

LocalTime::Reading Read(const QString &text)
{
    // Day and time apart: read together, Qt refuses a time the clock skips.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {};
    const QDate date = QLocale::c().toDate(text.left(blank), kKeyDateFormat);
    const QTime time = QLocale::c().toTime(text.mid(blank + 1), kKeyTimeFormat);
    if (!date.isValid() || !time.isValid())
        return {};
    return {date, time};
}

QDateTime Parse(const QString &text)
{
    const LocalTime::Reading r = Read(text);
    return r.isValid() ? LocalTime::at(r) : QDateTime();
}

QDateTime Minute(const QDateTime &t)
{
    return LocalTime::minuteOf(t);
}

QDateTime DueOn(const ReminderRow &row, const QDate &day)
{
    const LocalTime::Reading r = Read(row.Date);
    return r.isValid() ? LocalTime::at(day, r.time) : QDateTime();
}

} // namespace ReminderDates
