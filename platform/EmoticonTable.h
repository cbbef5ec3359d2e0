#pragma once

#include <QImage>
#include <QString>
#include <QStringView>

// The emoticons in the order in which codes are turned into pictures: each has its
// text code, the name the picker shows as a tool tip, and its 19 x 19 picture.
// No code occurs inside another; the codes that end in "(" come after the ones that
// start with it.
class EmoticonTable
{
public:
    static constexpr int Count = 24;
    static constexpr int PictureSize = 19;

    // index 0 to Count - 1
    static QString code(int index);
    static QString toolTip(int index);
    static QImage picture(int index);

    // The entry whose code equals the text without regard to case, or -1.
    static int indexOfCode(QStringView code);
};
