#pragma once

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Copies between RTF's bytes and a document's UTF-16 text where the text is
// printable ASCII, which it nearly all is: sixteen or eight characters at a time
// where the processor has the instructions for it, one at a time elsewhere.
namespace AsciiCopy {

// Copies the bytes 0x20..0x7E at the start of in[0, n) to out as UTF-16; returns
// how many.
inline qsizetype widenPrintable(const char *in, qsizetype n, char16_t *out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        // Signed: the bytes from 0x80 up are below 0x20 too.
        const __m128i shown = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F)),
                                            _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
        if (_mm_movemask_epi8(shown) != 0xFFFF)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < n; ++i) {
        const uchar u = uchar(in[i]);
        if (u < 0x20 || u >= 0x7F)
            break;
        out[i] = char16_t(u);
    }
    return i;
}

// Whether a character goes into RTF as it is: printable ASCII but RTF's own
// '\', '{' and '}'.
inline bool isPlain(char16_t u)
{
    return u >= 0x20 && u < 0x7F && u != '\\' && u != '{' && u != '}';
}

// Copies the plain characters at the start of in[0, n) to out as bytes; returns
// how many.
inline qsizetype narrowPlain(const char16_t *in, qsizetype n, char *out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(0x20);
    const __m128i span = _mm_set1_epi16(0x7E - 0x20);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        // Zero where the character lies in 0x20..0x7E; anything else wraps above.
        const __m128i outside = _mm_subs_epu16(_mm_sub_epi16(v, first), span);
        const __m128i own = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('\\')),
                                                      _mm_cmpeq_epi16(v, _mm_set1_epi16('{'))),
                                         _mm_cmpeq_epi16(v, _mm_set1_epi16('}')));
        if (_mm_movemask_epi8(_mm_andnot_si128(own, _mm_cmpeq_epi16(outside, zero))) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n && isPlain(in[i]); ++i)
        out[i] = char(in[i]);
    return i;
}

} // namespace AsciiCopy
