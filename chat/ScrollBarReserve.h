#pragma once

#include <QtGlobal>

class QTextEdit;

// Puts up a conversation box's scroll bar before text is added that will need
// it, and leaves it to the box again afterwards.
//
// A box without a scroll bar lays new text out at its whole width; when the
// text then needs the scroll bar, the narrower box lays everything out again,
// and a long message is laid out two or three times. With the scroll bar put
// up first it is laid out once, at the width it keeps. What the user sees is
// the same either way: a guess that was wrong only costs the layout it would
// have cost anyway.
class ScrollBarReserve
{
public:
    // characters and paragraphs: about what is going to be added.
    ScrollBarReserve(QTextEdit &box, qsizetype characters, int paragraphs);
    ~ScrollBarReserve();

    ScrollBarReserve(const ScrollBarReserve &) = delete;
    ScrollBarReserve &operator=(const ScrollBarReserve &) = delete;

private:
    QTextEdit &mBox;
    bool mReserved = false;
};
