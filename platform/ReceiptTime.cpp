#include "platform/ReceiptTime.h"

#include "platform/CodePage.h"

#include <QList>
#include <QRegularExpression>

namespace {

bool travels(const QString &text, const CodePage &page)
{
    return page.unencodable(text).isEmpty();
}

// Where day and month are both numbers and the year does not come first,
// 05/12 reads as either date.
bool confusable(const QDate &date, const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat).trimmed();
    return !format.startsWith(QLatin1Char('y')) && date.day() <= 12 && date.day() != date.month();
}

QString dateText(const QDate &date, const QLocale &locale)
{
    if (!confusable(date, locale))
        return locale.toString(date, QLocale::ShortFormat);
    // The long form names the month; the weekday and what joins it go.
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,\\x{060C}]?\\s*"));
    format.remove(weekday);
    return locale.toString(date, format.trimmed());
}

// The pieces of a format: a run of one pattern letter, a quoted text (with
// its quotes), or one other character.
struct Piece
{
    QString text;
    QChar letter; // the pattern letter of a run; null for a literal
};

QList<Piece> pieces(const QString &format)
{
    QList<Piece> out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype end = i + 1;
        if (c == QLatin1Char('\'')) {
            // To the closing quote; two quotes in a row are one quote.
            while (end < format.size()) {
                if (format[end++] != QLatin1Char('\''))
                    continue;
                if (end < format.size() && format[end] == QLatin1Char('\''))
                    ++end;
                else
                    break;
            }
            out.append({format.sliced(i, end - i), QChar()});
        } else if (c.isLetter() && c.unicode() < 128) {
            while (end < format.size() && format[end] == c)
                ++end;
            out.append({format.sliced(i, end - i), c});
        } else {
            out.append({QString(c), QChar()});
        }
        i = end;
    }
    return out;
}

// What only frames or leads to the time zone: it goes with the zone.
bool framesZone(const Piece &p)
{
    constexpr QStringView framing = u" ,()[]\u00a0\u202f\uff08\uff09";
    return p.letter.isNull() && p.text.size() == 1 && framing.contains(p.text.front());
}

// The locale's long time form without its time zone and what framed it
// ("H:mm:ss (t)", "Bh:mm:ss [t]", "h:mm:ss AP, t"), with its day period
// ("B", which Qt does not know) as AM/PM. Its seconds may be one digit
// ("AP h시 m분 s초"); a form without seconds falls back to the short one.
QString timeOfDayFormat(const QLocale &locale)
{
    QList<Piece> all = pieces(locale.timeFormat(QLocale::LongFormat));
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].letter == QLatin1Char('B') || all[i].letter == QLatin1Char('b'))
            all[i] = {QStringLiteral("AP"), QLatin1Char('A')};
        if (all[i].letter != QLatin1Char('t'))
            continue;
        qsizetype from = i;
        qsizetype to = i + 1;
        while (from > 0 && framesZone(all[from - 1]))
            --from;
        while (to < all.size() && framesZone(all[to]))
            ++to;
        all.remove(from, to - from);
        i = from - 1;
    }
    QString format;
    bool seconds = false;
    for (const Piece &p : all) {
        format += p.text;
        seconds = seconds || p.letter == QLatin1Char('s');
    }
    if (!seconds)
        return locale.timeFormat(QLocale::ShortFormat);
    return format.trimmed();
}

} // namespace

namespace ReceiptTime {

QString TimeOfDay(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, timeOfDayFormat(locale));
}

QString Time(const QTime &time, const QLocale &locale, const CodePage &page)
{
    const QString regional = TimeOfDay(time, locale);
    return travels(regional, page) ? regional : time.toString(QStringLiteral("HH:mm:ss"));
}

QString DateTime(const QDateTime &when, const QLocale &locale, const CodePage &page)
{
    QString date = dateText(when.date(), locale);
    if (!travels(date, page))
        date = when.date().toString(Qt::ISODate);
    return date + QLatin1Char(' ') + Time(when.time(), locale, page);
}

} // namespace ReceiptTime
