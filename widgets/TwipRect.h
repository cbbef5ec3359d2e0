#pragma once

// Left, Top, Width and Height of one control, in twips.
struct TwipRect
{
    int L = 0;
    int T = 0;
    int W = 0;
    int H = 0;
    bool operator==(const TwipRect &) const = default;
};
