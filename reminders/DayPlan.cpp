/*
 * Lays out a day's reminder rows: BaseTags gives one row per half hour as minutes of the day, and
 * Place finds where a minute falls among such rows, either on the row that holds it or at the
 * index where a new row would go. The rest maps a cell's state to three menu flags, and turns
 * times into row keys and into a 12-hour text and back.
 */
#include "reminders/DayPlan.h"

#include "platform/LocalTime.h"
#include "reminders/ReminderRow.h"

#include <QLocale>
#include <QRegularExpression>

namespace DayPlan {

namespace {

constexpr int kBaseRows = 48;
constexpr int kMaxLooks = 59;

} // namespace

QList<int> BaseTags()
{
    QList<int> tags;
    for (int i = 0; i < kBaseRows; ++i)
        tags.append(i * 30);
    return tags;
}

// Starts at the row of the minute's whole hour and walks at most kMaxLooks rows past it. With
// BaseTags, 9:15 (555) finds 9:00 at row 18, meets 570 and gives row 19 with true; 9:30 gives row
// 19 with false; 9:00 gives row 18 with false.
Placement Place(const QList<int> &tags, int minuteOfDay)
{
    const int hour = minuteOfDay / 60;
    const int minute = minuteOfDay % 60;
    const int hourRow = int(tags.indexOf(hour * 60));
    // Returns an empty placement when the hour itself has no row.
    if (hourRow < 0)
        return {};
    // The rows of an hour follow its row in ascending minutes; the next whole
    // hour (or the end of the day) closes them.
    const auto beforeNext = [&](int r) {
        return minute == 0 ? Placement{hourRow, false} : Placement{r + 1, true};
    };
    int r = hourRow;
    for (int look = 0; look < kMaxLooks; ++look) {
        if (r + 1 >= tags.size())
            return {r + 1, true};
        const int next = tags.at(r + 1);
        if (next % 60 == 0)
            return beforeNext(r);
        if (next % 60 == minute)
            return {r + 1, false};
        if (next % 60 > minute)
            return beforeNext(r);
        ++r;
    }
    return {};
}

MenuState MenuRule(bool cellFilled, bool passed)
{
    if (cellFilled)
        return {false, true, true};
    return passed ? MenuState{} : MenuState{true, false, false};
}

QString RowKey(const QDate &date, int minuteOfDay)
{
    // A row stands for its time of day also on the night the clocks skip it.
    return ReminderDates::Key(date, QTime(minuteOfDay / 60, minuteOfDay % 60));
}

QString CurrentDateText(const QDateTime &now)
{
    // Hours past noon lose 12 and the minute is not padded, so 13:05 gives "1:5 PM".
    const int h = now.time().hour();
    return QLocale::c().toString(now.date(), QStringLiteral("MMM dd,yyyy ")) +
           QString::number(h > 12 ? h - 12 : h) + QLatin1Char(':') +
           QString::number(now.time().minute()) +
           (h >= 12 ? QStringLiteral(" PM") : QStringLiteral(" AM"));
}

QDateTime ReadDateText(const QString &text)
{
    // The key form is tried first; the 12-hour text is only a fallback.
    const QDateTime key = ReminderDates::Parse(text);
    if (key.isValid())
        return key;
    const QRegularExpression form(
        QStringLiteral("^(\\w{3} \\d{2},\\d{4}) (\\d{1,2}):(\\d{1,2}) (AM|PM)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QDate day = QLocale::c().toDate(m.captured(1), QStringLiteral("MMM dd,yyyy"));
    int hour = m.captured(2).toInt();
    // PM adds 12 only below 12, so 12 PM stays noon.
    if (m.captured(4) == QLatin1String("PM") && hour < 12)
        hour += 12;
    return LocalTime::at(day, QTime(hour, m.captured(3).toInt()));
}

} // namespace DayPlan
