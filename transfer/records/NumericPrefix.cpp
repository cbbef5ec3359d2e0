#include "transfer/records/NumericPrefix.h"

#include <QtGlobal>

#include <cmath>
#include <cstdint>

namespace {

bool skipped(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

// The text without the characters that are passed over.
QString packed(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!skipped(c))
            out.append(c);
    }
    return out;
}

// Digits of a base after "&H" or "&O". Up to a 16-bit width the value is a
// signed 16-bit number, up to 32 bits a signed 32-bit one ("&HFFFF" is -1).
double radixValue(const QString &digits, int base)
{
    quint64 value = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'a' && u <= 'f')
            d = 10 + (u - 'a');
        else if (u >= 'A' && u <= 'F')
            d = 10 + (u - 'A');
        if (d < 0 || d >= base)
            break;
        value = value * base + quint64(d);
        if (value > 0xffffffffULL)
            return 0; // overflows the widest form
    }
    if (value <= 0xffff)
        return double(qint16(quint16(value)));
    return double(qint32(quint32(value)));
}

} // namespace

double NumericPrefix(const QString &text)
{
    const QString s = packed(text);
    if (s.size() >= 2 && s[0] == QLatin1Char('&')) {
        const QChar marker = s[1].toUpper();
        if (marker == QLatin1Char('H'))
            return radixValue(s.mid(2), 16);
        if (marker == QLatin1Char('O'))
            return radixValue(s.mid(2), 8);
        return 0;
    }
    // The longest prefix of the form [sign] digits [. digits] [E|D [sign] digits].
    qsizetype i = 0;
    auto sign = [&](QString &out) {
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            out.append(s[i++]);
    };
    // Appends the ASCII digits at i; true when there was one.
    auto digits = [&](QString &out) {
        const qsizetype from = i;
        while (i < s.size() && s[i].unicode() >= '0' && s[i].unicode() <= '9')
            out.append(s[i++]);
        return i > from;
    };
    QString number;
    sign(number);
    bool any = digits(number);
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        number.append(s[i++]);
        any = digits(number) || any;
    }
    if (!any)
        return 0;
    if (i < s.size() &&
        (s[i].toUpper() == QLatin1Char('E') || s[i].toUpper() == QLatin1Char('D'))) {
        ++i;
        QString exponent = QStringLiteral("e");
        sign(exponent);
        if (digits(exponent))
            number.append(exponent);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}
