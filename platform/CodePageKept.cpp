/*
 * Writes and reads text in the CodePageKept form. isReferenced accepts on reading only the code
 * points that fromUnicode writes as references, so text that merely looks like a reference stays
 * as typed. needsReferences tells whether fromUnicode's output would differ from plain code-page
 * bytes.
 */
#include "platform/CodePageKept.h"

#include "platform/CodePage.h"

namespace {

constexpr char32_t kAmpersand = U'&';
// "&#1114111;" is the longest reference.
constexpr int kMaxDigits = 7;

bool isReferenced(const CodePage &page, char32_t u)
{
    if (u == kAmpersand)
        return true;
    // Surrogate halves and values past U+10FFFF are not written as references by fromUnicode, so
    // their digits stay text.
    if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
        return false;
    // Code points above U+FFFF always count as references; the char16_t cast is reached only for
    // the rest.
    return u > 0xFFFF || page.byteFor(QChar(char16_t(u))) < 0;
}

void appendReference(QByteArray &out, char32_t u)
{
    out.append("&#").append(QByteArray::number(uint(u))).append(';');
}

bool typedReferenceStart(QStringView text, qsizetype i)
{
    return text[i] == QLatin1Char('&') && i + 1 < text.size() && text[i + 1] == QLatin1Char('#');
}

} // namespace

namespace CodePageKept {

QByteArray fromUnicode(const CodePage &page, QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // This check comes before the byte look-up because '&' has a byte. "&#" becomes "&#38;",
        // then the '#' follows on the next pass, so the text reads back as typed.
        if (typedReferenceStart(text, i)) {
            appendReference(out, kAmpersand);
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A pair becomes one reference to the whole code point, for example U+1F600 as
            // "&#128512;".
            appendReference(out, QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
            continue;
        }
        const int b = page.byteFor(c);
        if (b >= 0)
            out.append(char(b));
        else if (c.isSurrogate())
            out.append('?'); // half a pair is no character
        else
            appendReference(out, c.unicode());
    }
    return out;
}

QString toUnicode(const CodePage &page, QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '&' && i + 1 < bytes.size() && bytes[i + 1] == '#') {
            qsizetype end = i + 2;
            char32_t u = 0;
            // At most seven digits keep u below ten million, far from overflow; larger values then
            // fail isReferenced.
            while (end < bytes.size() && end - i - 2 < kMaxDigits && bytes[end] >= '0' &&
                   bytes[end] <= '9')
                u = u * 10 + char32_t(bytes[end++] - '0');
            // Only what the writer makes is read as a reference; anything
            // else is text as it stands.
            if (end > i + 2 && end < bytes.size() && bytes[end] == ';' && bytes[i + 2] != '0' &&
                isReferenced(page, u)) {
                out.append(QString::fromUcs4(&u, 1));
                // i lands on the ';', which the loop's ++i then passes.
                i = end;
                continue;
            }
        }
        out.append(page.charFor(static_cast<unsigned char>(bytes[i])));
    }
    return out;
}

bool needsReferences(const CodePage &page, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (typedReferenceStart(text, i) || page.byteFor(text[i]) < 0)
            return true;
    }
    return false;
}

} // namespace CodePageKept
