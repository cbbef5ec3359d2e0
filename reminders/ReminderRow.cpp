#include "reminders/ReminderRow.h"

#include <QLocale>

namespace {

const char *const kCaptions[kReminderKinds] = {
    "Remind Me",        "Remind user",        "Run application", "Open website",
    "Log off computer", "Shut down computer", "Reboot computer"};
const char *const kPictures[kReminderKinds] = {"REMINDME", "REMINDUSER", "RUNEXE", "WEB",
                                               "LOGOFF",   "SHUTDOWN",   "REBOOT"};
const QString kKeyFormat = QStringLiteral("MM/dd/yyyy hh:mm:ss AP");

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

QString Display(const QDateTime &t)
{
    // In the region's language, as the pane's and the editor's date boxes show it.
    return QLocale().toString(t, QStringLiteral("MMM dd,yyyy hh:mm:ss AP"));
}

QString Sort(const QDate &d)
{
    return QLocale::c().toString(d, QStringLiteral("yyyyMMdd"));
}

QDateTime Parse(const QString &text)
{
    return QLocale::c().toDateTime(text, kKeyFormat);
}

QDateTime Minute(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

} // namespace ReminderDates
