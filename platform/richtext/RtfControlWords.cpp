#include "platform/richtext/RtfControlWords.h"

namespace RtfControlWords {

bool isSkippedDestination(QByteArrayView w)
{
    static constexpr const char *names[] = {"stylesheet",
                                            "info",
                                            "object",
                                            "objdata",
                                            "objclass",
                                            "fldinst",
                                            "header",
                                            "headerl",
                                            "headerr",
                                            "headerf",
                                            "footer",
                                            "footerl",
                                            "footerr",
                                            "footerf",
                                            "footnote",
                                            "annotation",
                                            "xe",
                                            "tc",
                                            "txe",
                                            "rxe",
                                            "nonshppict",
                                            "template",
                                            "revtbl",
                                            "filetbl",
                                            "listtable",
                                            "listoverridetable",
                                            "pn",
                                            "bkmkstart",
                                            "bkmkend",
                                            "themedata",
                                            "datastore",
                                            "latentstyles",
                                            "colorschememapping",
                                            "generator",
                                            "userprops",
                                            "xmlnstbl",
                                            "rsidtbl",
                                            "mmathPr",
                                            "atnid",
                                            "atnauthor",
                                            "private"};
    for (const char *n : names) {
        if (w == n)
            return true;
    }
    return false;
}

bool isUnderlineWord(QByteArrayView w)
{
    static constexpr const char *names[] = {
        "ul",         "uld",       "uldash",     "uldashd", "uldashdd", "uldb",
        "ulhwave",    "ulldash",   "ulth",       "ulthd",   "ulthdash", "ulthdashd",
        "ulthdashdd", "ulthldash", "ululdbwave", "ulw",     "ulwave"};
    for (const char *n : names) {
        if (w == n)
            return true;
    }
    return false;
}

QChar characterFor(QByteArrayView w)
{
    struct Entry
    {
        const char *word;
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
