/*
 * Builds the text forms a reminder uses. The kind tables give captions, picture keys and the day
 * plan's cell text from a row's Type. ReminderDates writes Date keys in the C locale and reads
 * them back with a hand parser. Read keeps the written day and time apart, and Parse hands them to
 * LocalTime::at to turn them into a moment.
 */
#include "reminders/ReminderRow.h"

#include <QLocale>

namespace {

// Indexed by the Type code 0-6: entry k belongs to kind k.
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
    // Only a single-character Type counts: "+1" or "03" give -1, while "7" gives 7, so callers
    // still check the range.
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
    // Codes 4, 5 and 6: log off, shut down, reboot.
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
    // CR LF goes first, or it would turn into four spaces instead of two.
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
        // Kinds 4-6 get their session text; any other code gets the empty string.
        return SessionText(row.kind());
    }
}

} // namespace ReminderKinds

namespace ReminderDates {

QString Key(const QDateTime &t)
{
    // The C locale keeps "AM"/"PM" in English, so Read accepts what Key wrote.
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
    // By hand: the clock reads every row each minute, and a locale's parser
    // costs it tens of microseconds a row. Day and time apart, so that a time
    // the clock skips is still a time.
    const QStringView s(text);
    qsizetype at = 0;
    // Reads at most maxDigits digits from at, then needs the separator after and steps over it; -1
    // when no digit was read or the separator is missing.
    const auto number = [&](int maxDigits, QChar after) {
        int value = 0;
        const qsizetype from = at;
        while (at < s.size() && at - from < maxDigits && s[at] >= u'0' && s[at] <= u'9')
            value = value * 10 + (s[at++].unicode() - '0');
        if (at == from || (!after.isNull() && (at == s.size() || s[at++] != after)))
            return -1;
        return value;
    };
    const int month = number(2, u'/');
    const int day = number(2, u'/');
    // The year is read only when the character four places on is the space, so it needs exactly
    // four digits; "24 10:..." fails there.
    const int year = at + 4 < s.size() && s[at + 4] == u' ' ? number(4, u' ') : -1;
    const int hour = number(2, u':');
    const int minute = number(2, u':');
    const int second = number(2, u' ');
    // The rest after the seconds' space must be exactly "AM" or "PM" in any case, so trailing text
    // makes the reading invalid.
    const QStringView half = s.sliced(qMin(at, s.size()));
    const bool am = half.compare(u"AM", Qt::CaseInsensitive) == 0;
    const bool pm = half.compare(u"PM", Qt::CaseInsensitive) == 0;
    if (month < 0 || day < 0 || year < 0 || hour < 1 || hour > 12 || minute < 0 || second < 0 ||
        !(am || pm))
        return {};
    const QDate date(year, month, day);
    // From 12-hour to 24-hour: "12 AM" is 0, "12 PM" is 12, "01 PM" is 13.
    const QTime time(hour % 12 + (pm ? 12 : 0), minute, second);
    // QDate and QTime reject a day like 02/30 and a minute or second over 59.
    if (!date.isValid() || !time.isValid())
        return {};
    return {date, time};
}

QDateTime Parse(const QString &text)
{
    const LocalTime::Reading r = Read(text);
    // An invalid reading gives an invalid QDateTime, never a call to LocalTime::at.
    return r.isValid() ? LocalTime::at(r) : QDateTime();
}

QDateTime Minute(const QDateTime &t)
{
    return LocalTime::minuteOf(t);
}

} // namespace ReminderDates
