#include "platform/WindowCascade.h"

#include "platform/FramePlace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowCascade {

namespace {

// The spot is where a frame corner goes. A window that is already shown but
// not yet framed by the window manager takes a spot as its client corner, so
// both corners of every other window count.
bool taken(const QWidget &window, QPoint spot)
{
    const char *kind = window.metaObject()->className();
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other != &window && other->isVisible() &&
            (other->pos() == spot || other->geometry().topLeft() == spot) &&
            qstrcmp(other->metaObject()->className(), kind) == 0)
            return true;
    }
    return false;
}

} // namespace

QPoint FreeSpot(const QWidget &window, QPoint wanted)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize frame = window.size().grownBy(FramePlace::Margins(window));
    QPoint spot = wanted;
    // A bounded walk: a screen full of windows of one kind ends where it is.
    for (int i = 0; i < 64 && taken(window, spot); ++i) {
        spot += QPoint(kStep, kStep);
        if (spot.x() + frame.width() > area.right() || spot.y() + frame.height() > area.bottom())
            spot = area.topLeft() + QPoint(kStep * (i % 8), 0);
    }
    return spot;
}

} // namespace WindowCascade
