/*
 * Splits text into views of its lines, cutting at each CR, LF or CR LF; the views point into the
 * caller's text.
 */
#include "platform/TextLines.h"

namespace TextLines {

QList<QStringView> Split(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.sliced(start, i - start));
        // CR LF counts as one break, so "a\r\nb" gives "a" and "b" with no empty line between
        // them.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.sliced(start));
    return lines;
}

} // namespace TextLines
