#include "platform/LocalTimeText.h"

#include "platform/LocalTimeCursor.h"

#include <QString>

#include <utility>

namespace LocalTimeText {

namespace {

enum class Half { None, Am, Pm };

// Markers written in their own script, which a receiver in any region reads.
constexpr std::pair<const char16_t *, Half> kOtherMarkers[] = {
    {u"\uc624\uc804", Half::Am}, // 오전
    {u"\uc624\ud6c4", Half::Pm}, // 오후
    {u"\u5348\u524d", Half::Am}, // 午前
    {u"\u5348\u5f8c", Half::Pm}, // 午後
    {u"\u4e0a\u5348", Half::Am}, // 上午
    {u"\u4e0b\u5348", Half::Pm}, // 下午
};
// What follows the hour, the minute and the second where they are words.
constexpr const char16_t *kHourWords[] = {u"h",      u"\uc2dc", u"\u6642",
                                          u"\u65f6", u"\u9ede", u"\u70b9"};
constexpr const char16_t *kMinuteWords[] = {u"min", u"\ubd84", u"\u5206"};
constexpr const char16_t *kSecondWords[] = {u"s", u"\ucd08", u"\u79d2"};
// Before the time in the Nordic languages: "kl. 14.05", "klo 14.05".
constexpr const char16_t *kPrefixes[] = {u"klo", u"kl"};

bool isMarkerGap(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(' ');
}

// A marker's letters alone, in one case.
QString bare(QStringView word)
{
    QString letters;
    for (QChar c : word) {
        if (!isMarkerGap(c) && !c.isSpace())
            letters.append(c.toCaseFolded());
    }
    return letters;
}

// The time readers' cursor, with the words of times.
struct Cursor : LocalTimeCursor
{
    // A word in either case, not followed by a letter.
    bool word(QStringView w)
    {
        if (s.size() - at < w.size() || s.sliced(at, w.size()).compare(w, Qt::CaseInsensitive))
            return false;
        const qsizetype end = at + w.size();
        if (end < s.size() && s[end].isLetter() && w.front().unicode() < 128)
            return false;
        at = end;
        return true;
    }
    template<size_t N> bool oneOf(const char16_t *const (&words)[N])
    {
        for (const char16_t *w : words) {
            if (word(QStringView(w)))
                return true;
        }
        return false;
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
    Half marker(const QLocale &locale)
    {
        const std::pair<QString, Half> words[] = {{locale.amText(), Half::Am},
                                                  {locale.pmText(), Half::Pm},
                                                  {QStringLiteral("am"), Half::Am},
                                                  {QStringLiteral("pm"), Half::Pm}};
        for (const auto &[w, half] : words) {
            const QString letters = bare(w);
            if (!letters.isEmpty() && takeLetters(letters))
                return half;
        }
        for (const auto &[w, half] : kOtherMarkers) {
            if (word(QStringView(w)))
                return half;
        }
        return Half::None;
    }
    void prefix()
    {
        const qsizetype from = at;
        if (!oneOf(kPrefixes))
            return;
        take(QLatin1Char('.'));
        if (!blanks() && (done() || !s[at].isDigit()))
            at = from;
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

} // namespace

std::optional<QTime> read(QStringView text, const QLocale &locale)
{
    Cursor c{{text.trimmed()}};
    c.prefix();
    Half half = c.marker(locale);
    c.blanks();
    const QString hour = c.number(2);
    if (hour.isEmpty())
        return std::nullopt;
    QString minute;
    QString second;
    if (c.take(QLatin1Char(':')) || c.take(QLatin1Char('.'))) {
        minute = c.number(2);
        if (minute.size() != 2)
            return std::nullopt;
        if (c.take(QLatin1Char(':')) || c.take(QLatin1Char('.'))) {
            second = c.number(2);
            if (second.size() != 2)
                return std::nullopt;
        }
    } else {
        // Words after the numbers: "14h05", "14 h 05 min 09 s", "2시 5분 9초".
        c.blanks();
        if (!c.oneOf(kHourWords))
            return std::nullopt;
        c.blanks();
        minute = c.number(2);
        if (!minute.isEmpty()) {
            c.blanks();
            c.oneOf(kMinuteWords);
            const qsizetype beforeSecond = c.at;
            c.blanks();
            second = c.number(2);
            if (!second.isEmpty()) {
                c.blanks();
                c.oneOf(kSecondWords);
            } else {
                c.at = beforeSecond;
            }
        }
    }
    c.blanks();
    if (!c.done()) {
        if (half != Half::None)
            return std::nullopt;
        half = c.marker(locale);
        c.blanks();
    }
    if (!c.done())
        return std::nullopt;
    const QTime time(hourOf(hour.toInt(), half), minute.toInt(), second.toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace LocalTimeText
