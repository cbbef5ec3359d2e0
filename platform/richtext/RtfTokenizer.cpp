#include "platform/richtext/RtfTokenizer.h"

#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>

namespace {

bool isLetter(char c)
{
    return uchar((c | 0x20) - 'a') < 26;
}
bool isDigit(char c)
{
    return uchar(c - '0') < 10;
}

// The bytes that end a run of text; a table, as every byte of the text is looked at.
constexpr auto rtfTextStops = [] {
    std::array<bool, 256> t{};
    for (const char c : {'\\', '{', '}', '\r', '\n'})
        t[uchar(c)] = true;
    return t;
}();

} // namespace

RtfTokenizer::RtfTokenizer(QByteArrayView input)
    : mInput(input)
{}

RtfTokenizer::Token RtfTokenizer::readText()
{
    // The position in a local: the bytes read could alias a member, so the loop
    // would otherwise store it back after every byte.
    const qsizetype start = mPos;
    const char *const data = mInput.data();
    const qsizetype size = mInput.size();
    qsizetype pos = start;
#if defined(__SSE2__)
    // Sixteen bytes at a time while none of them ends the run.
    for (; pos + 16 <= size; pos += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + pos));
        const __m128i stops =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('{')),
                                                   _mm_cmpeq_epi8(v, _mm_set1_epi8('}')))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        if (_mm_movemask_epi8(stops))
            break;
    }
#endif
    while (pos < size && !rtfTextStops[uchar(data[pos])])
        ++pos;
    mPos = pos;
    Token t = of(Type::Text);
    t.data = mInput.sliced(start, pos - start);
    return t;
}

RtfTokenizer::Token RtfTokenizer::readControl()
{
    // One token, returned from every path: built where the caller wants it
    // rather than on the stack and copied, which costs a stall per token.
    Token t;
    ++mPos; // the backslash
    if (mPos >= mInput.size())
        return t;
    const char c = mInput[mPos];

    if (!isLetter(c)) {
        ++mPos;
        if (c == '\'') {
            // \'hh: a byte in the document's code page. A broken escape yields nothing.
            const int hi = mPos < mInput.size() ? hexValue(mInput[mPos]) : -1;
            const int lo = mPos + 1 < mInput.size() ? hexValue(mInput[mPos + 1]) : -1;
            if (hi < 0 || lo < 0) {
                mPos += hi < 0 ? 0 : 1; // a half escape, as at the end of a cut-off piece
                t.type = Type::Text;    // an empty run: nothing to show
                return t;
            }
            mPos += 2;
            t.type = Type::HexByte;
            t.param = hi * 16 + lo;
            return t;
        }
        if (c == '\r' || c == '\n') {
            // A backslash before a line break is a paragraph mark.
            t.type = Type::ControlWord;
            t.word = "par";
            return t;
        }
        t.type = Type::ControlSymbol;
        t.symbol = c;
        return t;
    }

    const char *const data = mInput.data();
    const qsizetype size = mInput.size();
    const qsizetype start = mPos;
    qsizetype pos = start;
    while (pos < size && isLetter(data[pos]))
        ++pos;
    const QByteArrayView word = mInput.sliced(start, pos - start);

    bool negative = false;
    if (pos + 1 < size && data[pos] == '-' && isDigit(data[pos + 1])) {
        negative = true;
        ++pos;
    }
    const qsizetype digits = pos;
    qint64 value = 0;
    while (pos < size && isDigit(data[pos])) {
        if (value <= std::numeric_limits<int>::max())
            value = value * 10 + (data[pos] - '0');
        ++pos;
    }
    const bool hasParam = pos > digits;
    if (pos >= size) {
        mPos = pos;
        return t; // cut off: the word may be missing its end
    }
    if (data[pos] == ' ')
        ++pos; // the delimiter belongs to the control word
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    const int param = int(negative ? -value : value);

    if (word.size() == 3 && word[0] == 'b' && word[1] == 'i' && word[2] == 'n') {
        const qsizetype length = qMin<qsizetype>(qMax(param, 0), size - pos);
        t.type = Type::Binary;
        t.data = mInput.sliced(pos, length);
        mPos = pos + length;
        return t;
    }
    t.type = Type::ControlWord;
    t.word = word;
    t.hasParam = hasParam;
    t.param = param;
    mPos = pos;
    return t;
}
