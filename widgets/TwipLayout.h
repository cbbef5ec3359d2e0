#pragma once

#include "widgets/TwipRect.h"

#include <vector>

// The rectangles of a window's controls in twips, by control number, for a
// layout that knows no widget: the window applies them after every run.
class TwipLayout
{
public:
    enum class Result { Laid, RaiseHeight, RaiseWidth };

    TwipRect &operator[](int c) { return mRects[size_t(c)]; }
    const TwipRect &operator[](int c) const { return mRects[size_t(c)]; }

protected:
    explicit TwipLayout(int count)
        : mRects(size_t(count))
    {}

    // A control's design rectangle.
    void Design(int c, int l, int t, int w, int h) { mRects[size_t(c)] = {l, t, w, h}; }

    std::vector<TwipRect> mRects;
};
