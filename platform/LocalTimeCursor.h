#pragma once

#include <QString>
#include <QStringView>

// Reads a date or time text from left to right for the date and time
// readers; every read moves on only when it matches.
struct LocalTimeCursor
{
    QStringView s;
    qsizetype at = 0;

    bool done() const { return at == s.size(); }
    bool take(QChar c)
    {
        if (done() || s[at] != c)
            return false;
        ++at;
        return true;
    }
    // True when there were any.
    bool blanks()
    {
        const qsizetype from = at;
        while (!done() && s[at].isSpace())
            ++at;
        return at > from;
    }
    // One to max ASCII digits; none when there are more than a field holds.
    QString number(int max)
    {
        const qsizetype from = at;
        while (!done() && at - from < max && s[at].isDigit() && s[at].unicode() < 128)
            ++at;
        if (!done() && s[at].isDigit())
            at = from;
        return s.sliced(from, at - from).toString();
    }
};
