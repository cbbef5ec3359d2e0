#pragma once

#include <QString>

// Finding text in the shown history. Positions count in the history box's
// plain text (a paragraph ends with CR LF).
namespace HistorySearch {

struct Options
{
    bool up = false;
    bool wholeWord = false;
    bool matchCase = false;
};

// The next hit of what, starting at the selection [selStart, selStart +
// selLength): downwards from its end, upwards from its start (a hit ends at
// or before it). When there is none before the end (the start), the search
// wraps once: downwards from the first character, upwards from the end.
// Whole word: a hit must neither begin nor end inside a word. -1: no hit.
int FindNext(const QString &text, const QString &what, int selStart, int selLength,
             const Options &options);

// The search text a selection of the history gives: without the spaces
// around it and the line breaks before it, and only its first line when that
// is longer than one character. A null string when the selection gives none.
QString TextOfSelection(const QString &selection);

} // namespace HistorySearch
