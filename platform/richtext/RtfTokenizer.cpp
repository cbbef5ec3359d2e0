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

RtfTokenizer::Token make(RtfTokenizer::Type type)
{
    RtfTokenizer::Token t;
    t.type = type;
    return t;
}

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
    Token t = make(Type::Text);
    t.data = mInput.sliced(start, pos - start);
    return t;
}

RtfTokenizer::Token RtfTokenizer::readControl()
{
    ++mPos; // the backslash
    if (mPos >= mInput.size())
        return make(Type::End);
    const char c = mInput[mPos];

    if (!isLetter(c)) {
        ++mPos;
        if (c == '\'') {
            // \'hh: a byte in the document's code page. A broken escape yields nothing.
            const int hi = mPos < mInput.size() ? hexValue(mInput[mPos]) : -1;
            const int lo = mPos + 1 < mInput.size() ? hexValue(mInput[mPos + 1]) : -1;
            if (hi < 0 || lo < 0) {
                mPos += hi < 0 ? 0 : 1;  // a half escape, as at the end of a cut-off piece
                return make(Type::Text); // an empty run: nothing to show
            }
            mPos += 2;
            Token t = make(Type::HexByte);
            t.param = hi * 16 + lo;
            return t;
        }
        if (c == '\r' || c == '\n') {
            // A backslash before a line break is a paragraph mark.
            Token t = make(Type::ControlWord);
            t.word = "par";
            return t;
        }
        Token t = make(Type::ControlSymbol);
        t.symbol = c;
        return t;
    }

    Token t = make(Type::ControlWord);
    const char *const data = mInput.data();
    const qsizetype size = mInput.size();
    const qsizetype start = mPos;
    qsizetype pos = start;
    while (pos < size && isLetter(data[pos]))
        ++pos;
    t.word = mInput.sliced(start, pos - start);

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
    t.hasParam = pos > digits;
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    t.param = int(negative ? -value : value);
    if (pos >= size) {
        mPos = pos;
        return make(Type::End); // cut off: the word may be missing its end
    }
    if (data[pos] == ' ')
        ++pos; // the delimiter belongs to the control word

    if (t.word.size() == 3 && t.word[0] == 'b' && t.word[1] == 'i' && t.word[2] == 'n') {
        const qsizetype length = qMin<qsizetype>(qMax(t.param, 0), size - pos);
        Token bin = make(Type::Binary);
        bin.data = mInput.sliced(pos, length);
        mPos = pos + length;
        return bin;
    }
    mPos = pos;
    return t;
}
