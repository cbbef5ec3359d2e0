/*
 * Finds a position for a top-level window that no other visible window of the same class holds
 * exactly, stepping diagonally from the wanted point.
 */
#include "core/WindowCascade.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowCascade {

namespace {

bool taken(const QWidget &window, QPoint spot)
{
    const char *kind = window.metaObject()->className();
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other != &window && other->isVisible() && other->pos() == spot &&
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
    QPoint spot = wanted;
    // A bounded walk: a screen full of windows of one kind ends where it is.
    for (int i = 0; i < 64 && taken(window, spot); ++i) {
        spot += QPoint(kStep, kStep);
        if (spot.x() + window.width() > area.right() || spot.y() + window.height() > area.bottom())
            spot = area.topLeft() + QPoint(kStep * (i % 8), 0);
    }
    return spot;
}

} // namespace WindowCascade
