/*
 * Reads the fixed record date forms by trying four patterns in turn, each a date part followed by
 * the shared optional time tail kRest. The first pattern that matches decides, and combine checks
 * its numbers and reads any time with the C locale.
 */
#include "platform/RecordDate.h"

#include "platform/LocalTimeText.h"

#include <QLocale>
#include <QRegularExpression>

namespace RecordDate {

namespace {

// What may follow a date: "T" or blanks (a comma before them), then a time.
const QString kRest = QStringLiteral(R"((?:(?:T|,?\s+)(.+))?$)");

// rest is the capture group holding the time: 4 after three date groups, 5 for yearFirst, whose
// separator takes a group too.
std::optional<LocalTime::Reading> combine(int year, int month, int day,
                                          const QRegularExpressionMatch &m, int rest = 4)
{
    const QDate date(year, month, day);
    // Numbers out of range fail here, so "2026-02-30" gives nothing; a match with no time gives a
    // null QTime, a day alone.
    if (!date.isValid())
        return std::nullopt;
    if (m.captured(rest).isEmpty())
        return LocalTime::Reading{date, QTime()};
    const std::optional<QTime> time = LocalTimeText::read(m.capturedView(rest), QLocale::c());
    if (!time)
        return std::nullopt;
    return LocalTime::Reading{date, *time};
}

} // namespace

std::optional<LocalTime::Reading> parse(const QString &text)
{
    // simplified turns each run of blanks into one space, so the " ?" in the patterns covers any
    // spacing.
    const QString s = text.simplified();
    // The year first is never taken for a day: "2026-12-20", "2026/12/20",
    // "2026. 12. 20.".
    const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2}))") + kRest);
    const QRegularExpression yearFirst(
        QStringLiteral(R"(^(\d{4}) ?([/.]) ?(\d{1,2}) ?\2 ?(\d{1,2})\.?)") + kRest);
    const QRegularExpression slash(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4}))") + kRest);
    const QRegularExpression dotted(QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{4}))") + kRest);
    QRegularExpressionMatch m = iso.match(s);
    if (m.hasMatch())
        return combine(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m);
    m = yearFirst.match(s);
    if (m.hasMatch())
        return combine(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), m, 5);
    m = slash.match(s);
    if (m.hasMatch()) {
        const int first = m.captured(1).toInt();
        const int second = m.captured(2).toInt();
        const int year = m.captured(3).toInt();
        // A first number above 12 can only be a day: "20/12/2026" is 20 December, while
        // "03/04/2026" is 4 March.
        if (first > 12)
            return combine(year, second, first, m);
        return combine(year, first, second, m);
    }
    m = dotted.match(s);
    if (m.hasMatch())
        return combine(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt(), m);
    return std::nullopt;
}

} // namespace RecordDate
