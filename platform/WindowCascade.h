#pragma once

#include <QPoint>

class QWidget;

// Keeps a window from opening exactly on top of another window of its own
// kind, where the one below could not be seen at all.
namespace WindowCascade {

// How far each step moves, in pixels (300 twips).
inline constexpr int kStep = 20;

// The place nearest wanted, down and to the right in steps, that no other
// visible top-level window of the same class holds; back to the top left of
// the screen's free area when the steps would leave it.
QPoint FreeSpot(const QWidget &window, QPoint wanted);

} // namespace WindowCascade
