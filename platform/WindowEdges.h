#pragma once

#include <QPoint>
#include <QSize>
#include <Qt>

// Windows that draw their own frame have no border of the desktop's to pull:
// their outermost pixels stand in for it.
namespace WindowEdges {

// How many pixels from a window's edge a press resizes instead of acting on
// what lies there.
constexpr int kGrip = 4;

// The edges of a window of the given size that a point (window coordinates)
// lies on: none, one, or two at a corner.
Qt::Edges At(const QSize &window, const QPoint &at, int grip = kGrip);

} // namespace WindowEdges
