#include "platform/richtext/RtfControlWords.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace RtfControlWords {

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
    static_assert(std::is_sorted(std::begin(names), std::end(names)));
    return std::binary_search(std::begin(names), std::end(names),
                              std::string_view(w.data(), size_t(w.size())));
}

bool isUnderlineWord(QByteArrayView w)
{
    static constexpr QByteArrayView names[] = {
        "ul",         "uld",       "uldash",     "uldashd", "uldashdd", "uldb",
        "ulhwave",    "ulldash",   "ulth",       "ulthd",   "ulthdash", "ulthdashd",
        "ulthdashdd", "ulthldash", "ululdbwave", "ulw",     "ulwave"};
    for (QByteArrayView n : names) {
        if (w == n)
            return true;
    }
    return false;
}

QChar characterFor(QByteArrayView w)
{
    struct Entry
    {
        QByteArrayView word;
        char16_t ch;
    };
    static constexpr Entry entries[] = {
        {"tab", u'\t'},      {"cell", u'\t'},       {"nestcell", u'\t'},   {"line", 0x2028},
        {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005}};
    for (const Entry &e : entries) {
        if (w == e.word)
            return QChar(e.ch);
    }
    return {};
}

bool isShownChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\t' || u == 0x2028)
        return true;
    if (u < 0x20 ||
        (u >= 0x7F && u < 0xA0 && u != 0x81 && u != 0x8D && u != 0x8F && u != 0x90 && u != 0x9D))
        return false;
    return u != 0x2029 && u != QChar::ObjectReplacementCharacter && u != 0xFEFF;
}

bool isNameChar(QChar c)
{
    return isShownChar(c) && c != QLatin1Char('\t') && c != QChar::LineSeparator;
}

} // namespace RtfControlWords
