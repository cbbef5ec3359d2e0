/*
 * Gives the RTF reader the meaning of control words and the classes of characters it lets into a
 * document. wordFor() sorts a word by its length first and only then compares it against the few
 * literals of that length, through is(). Skipped destinations are found by binary search in a
 * sorted table. Symbol words are looked up in a short table of their characters, and isNameChar()
 * narrows isShownChar() further for single-line names.
 */
#include "platform/richtext/RtfControlWords.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace RtfControlWords {

namespace {

// Whether w is the literal; with the length known here, the comparison is a
// few instructions rather than a call.
template<std::size_t N> bool is(QByteArrayView w, const char (&literal)[N])
{
    // Compares N - 1 bytes, leaving out the literal's terminator. It needs w.size() to be N - 1,
    // which the case of wordFor that calls it has already made sure of.
    return std::memcmp(w.data(), literal, N - 1) == 0;
}

} // namespace

Word wordFor(QByteArrayView w)
{
    // By length first: the words of a document's runs are the short ones.
    switch (w.size()) {
    // One-letter words; \v is hidden text.
    case 1:
        switch (w[0]) {
        case 'f':
            return Word::F;
        case 'b':
            return Word::B;
        case 'i':
            return Word::I;
        case 'u':
            return Word::U;
        case 'v':
            return Word::Hidden;
        default:
            return Word::Other;
        }
    case 2:
        if (is(w, "fs"))
            return Word::Fs;
        if (is(w, "cf"))
            return Word::Cf;
        if (is(w, "li"))
            return Word::Li;
        // Every underline style maps to one Underline, so any of them reads as a plain underline.
        if (is(w, "ul"))
            return Word::Underline;
        if (is(w, "uc"))
            return Word::Uc;
        return Word::Other;
    case 3:
        if (is(w, "par"))
            return Word::ParagraphEnd;
        if (is(w, "red"))
            return Word::Red;
        // A table row ends a paragraph like \par does; \cell becomes a tab in characterFor().
        if (is(w, "row"))
            return Word::ParagraphEnd;
        if (is(w, "uld"))
            return Word::Underline;
        if (is(w, "ulw"))
            return Word::Underline;
        return Word::Other;
    case 4:
        if (is(w, "pard"))
            return Word::Pard;
        if (is(w, "pict"))
            return Word::Pict;
        if (is(w, "blue"))
            return Word::Blue;
        if (is(w, "deff"))
            return Word::Deff;
        // Section and page breaks also just end the paragraph.
        if (is(w, "sect") || is(w, "page"))
            return Word::ParagraphEnd;
        if (is(w, "uldb"))
            return Word::Underline;
        if (is(w, "ulth"))
            return Word::Underline;
        return Word::Other;
    case 5:
        if (is(w, "plain"))
            return Word::Plain;
        if (is(w, "green"))
            return Word::Green;
        if (is(w, "ulthd"))
            return Word::Underline;
        return Word::Other;
    case 6:
        if (is(w, "strike"))
            return Word::Strike;
        if (is(w, "ulnone"))
            return Word::UlNone;
        if (is(w, "uldash") || is(w, "ulwave"))
            return Word::Underline;
        return Word::Other;
    case 7:
        if (is(w, "pngblip"))
            return Word::PngBlip;
        if (is(w, "fonttbl"))
            return Word::FontTable;
        if (is(w, "shppict"))
            return Word::ShpPict;
        // Picture data the reader does not show all maps to OtherBlip.
        if (is(w, "emfblip") || is(w, "macpict") || is(w, "wbitmap"))
            return Word::OtherBlip;
        if (is(w, "striked"))
            return Word::Strike;
        if (is(w, "uldashd") || is(w, "ulhwave") || is(w, "ulldash"))
            return Word::Underline;
        return Word::Other;
    case 8:
        if (is(w, "picwgoal"))
            return Word::PicWGoal;
        if (is(w, "pichgoal"))
            return Word::PicHGoal;
        if (is(w, "colortbl"))
            return Word::ColorTable;
        if (is(w, "jpegblip"))
            return Word::JpegBlip;
        if (is(w, "dibitmap"))
            return Word::OtherBlip;
        if (is(w, "uldashdd") || is(w, "ulthdash"))
            return Word::Underline;
        return Word::Other;
    case 9:
        if (is(w, "picscalex"))
            return Word::PicScaleX;
        if (is(w, "picscaley"))
            return Word::PicScaleY;
        if (is(w, "wmetafile"))
            return Word::OtherBlip;
        if (is(w, "ulthdashd") || is(w, "ulthldash"))
            return Word::Underline;
        return Word::Other;
    case 10:
        if (is(w, "pmmetafile"))
            return Word::OtherBlip;
        if (is(w, "ulthdashdd") || is(w, "ululdbwave"))
            return Word::Underline;
        return Word::Other;
    case 15:
        // Fifteen letters is only the length of our own emoticon destination.
        return is(w, "velmoraemoticon") ? Word::EmoticonCode : Word::Other;
    default:
        return Word::Other;
    }
}

bool isSkippedDestination(QByteArrayView w)
{
    // Sorted, so that a word is found in a few steps: every control word of a
    // document is looked up here.
    static constexpr std::string_view names[] = {"annotation",   "atnauthor",
                                                 "atnid",        "bkmkend",
                                                 "bkmkstart",    "colorschememapping",
                                                 "datastore",    "filetbl",
                                                 "fldinst",      "footer",
                                                 "footerf",      "footerl",
                                                 "footerr",      "footnote",
                                                 "generator",    "header",
                                                 "headerf",      "headerl",
                                                 "headerr",      "info",
                                                 "latentstyles", "listoverridetable",
                                                 "listtable",    "mmathPr",
                                                 "nonshppict",   "objclass",
                                                 "objdata",      "object",
                                                 "pn",           "private",
                                                 "revtbl",       "rsidtbl",
                                                 "rxe",          "stylesheet",
                                                 "tc",           "template",
                                                 "themedata",    "txe",
                                                 "userprops",    "xe",
                                                 "xmlnstbl"};
    // The search below relies on this order; a name added out of order stops the build here.
    static_assert(std::is_sorted(std::begin(names), std::end(names)));
    // Built from the data and size, so that w need not end in a terminator.
    return std::binary_search(std::begin(names), std::end(names),
                              std::string_view(w.data(), size_t(w.size())));
}

QChar characterFor(QByteArrayView w)
{
    struct Entry
    {
        QByteArrayView word;
        char16_t ch;
    };
    // Fourteen entries, looked up in order. \cell and \nestcell become tabs like \tab, and \line
    // becomes U+2028.
    static constexpr Entry entries[] = {
        {"tab", u'\t'},      {"cell", u'\t'},       {"nestcell", u'\t'},   {"line", 0x2028},
        {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005}};
    for (const Entry &e : entries) {
        // QByteArrayView equality compares length and bytes, so "cell" does not match "nestcell".
        if (w == e.word)
            return QChar(e.ch);
    }
    return {};
}

bool isShownChar(QChar c)
{
    const char16_t u = c.unicode();
    // Tab and line separator are let in ahead of the tests below, which would reject the tab as a
    // control character.
    if (u == u'\t' || u == 0x2028)
        return true;
    // C0 controls and the range 0x7F to 0x9F are rejected, except 0x81, 0x8D, 0x8F, 0x90 and 0x9D,
    // which are let through.
    if (u < 0x20 ||
        (u >= 0x7F && u < 0xA0 && u != 0x81 && u != 0x8D && u != 0x8F && u != 0x90 && u != 0x9D))
        return false;
    // The paragraph separator, the object replacement character and U+FEFF are rejected as well.
    return u != 0x2029 && u != QChar::ObjectReplacementCharacter && u != 0xFEFF;
}

bool isNameChar(QChar c)
{
    // A name takes neither a tab nor a line break, both of which a shown character may be.
    return isShownChar(c) && c != QLatin1Char('\t') && c != QChar::LineSeparator;
}

} // namespace RtfControlWords
