#include "platform/RegionalDate.h"

#include "platform/LocalTime.h"

#include <QStringList>

namespace RegionalDate {

namespace {

// The order of day, month and year in the locale's short date form, as
// "dMy", "Mdy" or "yMd"; empty when the form does not give all three as
// numbers (a month by name, as the C locale has it).
QString fieldOrder(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString order;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        i += run;
        if (quoted)
            continue;
        if (c == QLatin1Char('M') && run > 2)
            return QString(); // a month name
        // A weekday ("ddd") is no number of the date.
        if ((c == QLatin1Char('d') && run <= 2) || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            if (!order.contains(c))
                order.append(c);
        }
    }
    return order.size() == 3 ? order : QString();
}

enum class Half { None, Am, Pm };

bool isMarkerGap(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(' ');
}

// A marker's letters alone, in one case.
QString bare(const QString &word)
{
    QString letters;
    for (QChar c : word) {
        if (!isMarkerGap(c) && !c.isSpace())
            letters.append(c.toCaseFolded());
    }
    return letters;
}

int fullYear(const QString &digits)
{
    const int year = digits.toInt();
    if (digits.size() == 4)
        return year;
    if (digits.size() != 2)
        return -1;
    return year < 30 ? 2000 + year : 1900 + year;
}

// Reads the text from left to right; every read moves on only when it matches.
struct Cursor
{
    const QString &s;
    qsizetype at = 0;

    bool done() const { return at == s.size(); }
    bool take(QChar c)
    {
        if (done() || s[at] != c)
            return false;
        ++at;
        return true;
    }
    void blanks()
    {
        while (take(QLatin1Char(' '))) {
        }
    }
    // One to max digits.
    QString number(int max)
    {
        const qsizetype from = at;
        while (!done() && at - from < max && s[at].isDigit() && s[at].unicode() < 128)
            ++at;
        if (!done() && s[at].isDigit())
            at = from; // more digits than a field holds
        return s.mid(from, at - from);
    }
    bool dateSeparator()
    {
        const qsizetype from = at;
        blanks();
        if (take(QLatin1Char('/')) || take(QLatin1Char('.')) || take(QLatin1Char('-')))
            blanks();
        return at > from;
    }
    // The AM/PM marker at the cursor: the locale's own words or the English
    // ones, with or without their dots and the blanks between their letters,
    // in either case: "a. m.", "a.m." and "AM" are one marker, and so are
    // "π.μ.", "πμ" and "ΠΜ".
    Half marker(const QLocale &locale)
    {
        const std::pair<QString, Half> words[] = {{locale.amText(), Half::Am},
                                                  {locale.pmText(), Half::Pm},
                                                  {QStringLiteral("am"), Half::Am},
                                                  {QStringLiteral("pm"), Half::Pm}};
        for (const auto &[word, half] : words) {
            const QString letters = bare(word);
            if (!letters.isEmpty() && takeLetters(letters))
                return half;
        }
        return Half::None;
    }
    // The letters in order, each but the first after any dots and blanks,
    // and a dot that closes them.
    bool takeLetters(const QString &letters)
    {
        qsizetype i = at;
        for (qsizetype k = 0; k < letters.size(); ++k, ++i) {
            while (k > 0 && i < s.size() && isMarkerGap(s[i]))
                ++i;
            if (i == s.size() || s[i].toCaseFolded() != letters[k])
                return false;
        }
        if (i < s.size() && s[i] == QLatin1Char('.'))
            ++i;
        at = i;
        return true;
    }
};

// The hour of a 12-hour clock with its marker; -1 when it is none.
int hourOf(int hour, Half half)
{
    if (half == Half::None)
        return hour;
    if (hour < 1 || hour > 12)
        return -1;
    return hour % 12 + (half == Half::Pm ? 12 : 0);
}

std::optional<QDate> dateOf(const QStringList &numbers, const QString &order)
{
    // A four-digit first number is a year in every locale.
    const QString used = numbers[0].size() == 4 ? QStringLiteral("yMd") : order;
    int day = -1;
    int month = -1;
    int year = -1;
    for (int i = 0; i < 3; ++i) {
        if (used[i] == QLatin1Char('d'))
            day = numbers[i].size() <= 2 ? numbers[i].toInt() : -1;
        else if (used[i] == QLatin1Char('M'))
            month = numbers[i].size() <= 2 ? numbers[i].toInt() : -1;
        else
            year = fullYear(numbers[i]);
    }
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid())
        return std::nullopt;
    return date;
}

// "9:30", "09:30:15", "9.30 PM", "PM 9:30": the rest of the text.
std::optional<QTime> timeOf(Cursor &c, const QLocale &locale)
{
    Half half = c.marker(locale);
    c.blanks();
    const QString hour = c.number(2);
    if (hour.isEmpty() || !(c.take(QLatin1Char(':')) || c.take(QLatin1Char('.'))))
        return std::nullopt;
    const QString minute = c.number(2);
    QString second;
    if (c.take(QLatin1Char(':')) || c.take(QLatin1Char('.')))
        second = c.number(2);
    if (minute.size() != 2 || (!second.isEmpty() && second.size() != 2))
        return std::nullopt;
    c.blanks();
    if (!c.done()) {
        if (half != Half::None)
            return std::nullopt;
        half = c.marker(locale);
    }
    if (!c.done())
        return std::nullopt;
    const QTime time(hourOf(hour.toInt(), half), minute.toInt(), second.toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

std::optional<QDateTime> parse(const QString &text, const QLocale &locale)
{
    const QString order = fieldOrder(locale);
    if (order.isEmpty())
        return std::nullopt;
    const QString s = text.simplified();
    Cursor c{s};
    QStringList numbers;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && !c.dateSeparator())
            return std::nullopt;
        numbers.append(c.number(4));
        if (numbers.last().isEmpty())
            return std::nullopt;
    }
    c.take(QLatin1Char('.'));
    const std::optional<QDate> date = dateOf(numbers, order);
    if (!date)
        return std::nullopt;
    if (c.done())
        return date->startOfDay();
    const qsizetype beforeTime = c.at;
    c.take(QLatin1Char(','));
    c.blanks();
    if (c.at == beforeTime && !c.take(QLatin1Char('T')))
        return std::nullopt;
    const std::optional<QTime> time = timeOf(c, locale);
    if (!time)
        return std::nullopt;
    return LocalTime::at(*date, *time);
}

} // namespace RegionalDate
