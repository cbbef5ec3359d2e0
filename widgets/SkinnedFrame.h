#pragma once

#include "platform/Twips.h"
#include "widgets/SkinFrameGeometry.h"
#include "widgets/TwipRect.h"

#include <QRect>
#include <QString>

#include <array>

class QLabel;
class QMouseEvent;
class QWidget;

// The pieces that the conversation windows drawing their own frame share:
// twips to pixels, the skin's picture labels, the caption buttons' pictures
// and the edges that stand in for the desktop's sizing border.
namespace SkinnedFrame {

// Twips a pixel.
inline constexpr int kTwips = Twips::kPerPixel;

QRect Pixels(const TwipRect &r);

// A label that scales its picture to its size.
QLabel *Picture(QWidget *parent);

// A frame piece of the window drawn with the skin's art ("TOP", "SIDE", ...);
// the window sees its mouse events.
QLabel *Piece(QWidget *window, const char *art, const TwipRect &at);

// The fifteen frame pieces of a window, in the arrays it keeps them in.
struct FramePieces
{
    std::array<QLabel *, 3> &top;
    std::array<QLabel *, 3> &left;
    std::array<QLabel *, 3> &right;
    std::array<QLabel *, 6> &bottom;
};

// Makes the pieces with the skin's art at the places at.
void CreatePieces(QWidget *window, const FramePieces &pieces, const SkinFrameRects &at);

// Moves the pieces to the places at.
void PlacePieces(const FramePieces &pieces, const SkinFrameRects &at);

// Draws every frame piece of the window anew whose size changed.
void RedrawPieces(QWidget *window);

// The caption button's picture under key ("CLOSE", "MIN"), or its hover
// picture (key + "OVER").
void ShowCaptionButton(QLabel *button, const QString &key, bool hover);

// A press on the window's outermost pixels resizes it; true when it did.
bool StartEdgeResize(QWidget *window, QWidget *piece, QMouseEvent *event);

// A press on a frame piece: on the window's edges it resizes the window; on
// the title strip (onTitle), its edges too, it drags or resizes the window
// once the pointer has gone the drag distance, so that a double-click there
// stays one. True when it did either or waits to.
bool FramePress(QWidget *window, QWidget *piece, QMouseEvent *event, bool onTitle);

} // namespace SkinnedFrame
