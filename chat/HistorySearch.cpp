/*
 * Finds text in the history's plain text as a find dialog does: down from the selection's end or
 * up from its start. It can match case or not and may be limited to whole words. When nothing is
 * found it wraps once to the other end. TextOfSelection turns a selection into the text to look
 * for.
 */
#include "chat/HistorySearch.h"

namespace HistorySearch {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Word characters are letters, digits and "_"; "cat" inside "cats" or "_cat" is no whole word.
bool isWholeWord(const QString &text, qsizetype at, qsizetype length)
{
    const qsizetype after = at + length;
    return !(at > 0 && isWordChar(text.at(at - 1))) &&
           !(after < text.size() && isWordChar(text.at(after)));
}

// The first hit that starts at or after from.
qsizetype findDown(const QString &text, const QString &what, qsizetype from, const Options &o)
{
    const Qt::CaseSensitivity cs = o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype at = text.indexOf(what, from, cs); at >= 0;
         at = text.indexOf(what, at + 1, cs)) {
        if (!o.wholeWord || isWholeWord(text, at, what.size()))
            return at;
    }
    return -1;
}

// The last hit that ends at or before end.
qsizetype findUp(const QString &text, const QString &what, qsizetype end, const Options &o)
{
    const Qt::CaseSensitivity cs = o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Starting at end minus the length keeps a hit from reaching past end; after a rejected hit
    // the search goes on from one before it, so overlapping hits are still tried.
    qsizetype from = end - what.size();
    while (from >= 0) {
        const qsizetype at = text.lastIndexOf(what, from, cs);
        if (at < 0)
            return -1;
        if (!o.wholeWord || isWholeWord(text, at, what.size()))
            return at;
        from = at - 1;
    }
    return -1;
}

QString trimSpaces(const QString &s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && s.at(last - 1) == QLatin1Char(' '))
        --last;
    return s.mid(first, last - first);
}

} // namespace

int FindNext(const QString &text, const QString &what, int selStart, int selLength,
             const Options &options)
{
    if (what.isEmpty() || what.size() > text.size())
        return -1;
    const qsizetype start = qBound(qsizetype(0), qsizetype(selStart), text.size());
    // A negative selLength leaves end at start; both bounds stay within the text.
    const qsizetype end = qBound(start, qsizetype(selStart) + selLength, text.size());
    qsizetype at =
        options.up ? findUp(text, what, start, options) : findDown(text, what, end, options);
    // The wrap searches the whole text again, so it may return the selected hit itself when that
    // is the only one.
    if (at < 0)
        at = options.up ? findUp(text, what, text.size(), options)
                        : findDown(text, what, 0, options);
    return int(at);
}

QString TextOfSelection(const QString &selection)
{
    QString text = trimSpaces(selection);
    // Only spaces are trimmed, not tabs or line breaks.
    if (text.isEmpty() || text == QLatin1String("\r\n"))
        return QString();
    while (text.startsWith(QLatin1String("\r\n")))
        text.remove(0, 2);
    // A first line of one character is no word to look for: keep it all.
    const qsizetype lineEnd = text.indexOf(QLatin1String("\r\n"));
    // Without a line break indexOf gives -1 and nothing is cut; "ab\r\ncd" becomes "ab".
    if (lineEnd + 1 > 2)
        text.truncate(lineEnd);
    return text.isEmpty() ? QString() : text;
}

} // namespace HistorySearch
