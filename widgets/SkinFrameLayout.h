#pragma once

#include "widgets/SkinFrameGeometry.h"
#include "widgets/TwipLayout.h"

// A window's layout whose first controls are the fifteen pieces of the
// skinned frame; the window's own controls follow from FramePieceCount on.
class SkinFrameLayout : public TwipLayout
{
public:
    enum FramePiece {
        imgTop1,
        imgTop2,
        imgTop3,
        imgLeft1,
        imgLeft2,
        imgLeft3,
        imgRight1,
        imgRight2,
        imgRight3,
        imgBottom1,
        imgBottom2,
        imgBottom3,
        imgBottom4,
        imgBottom5,
        imgBottom6,
        FramePieceCount
    };

    // The frame pieces' rectangles.
    SkinFrameRects frame()
    {
        return {&mRects[imgTop1], &mRects[imgLeft1], &mRects[imgRight1], &mRects[imgBottom1]};
    }

protected:
    using TwipLayout::TwipLayout;
};
