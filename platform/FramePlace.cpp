/*
 * Places windows by their outer frame. Margins measures the frame around the client area,
 * borrowing another framed window's when this one has none yet. OnScreen clamps a corner so that
 * the client size, grown by those margins, fits the screen's free area, and Move and Apply both go
 * through it.
 */
#include "platform/FramePlace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace FramePlace {

namespace {

QMargins framed(const QWidget &w)
{
    const QRect frame = w.frameGeometry();
    const QRect client = w.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

} // namespace

QMargins Margins(const QWidget &window)
{
    const QMargins own = framed(window);
    if (!own.isNull())
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() ||
            other->windowFlags().testFlag(Qt::FramelessWindowHint))
            continue;
        const QMargins m = framed(*other);
        if (!m.isNull())
            return m;
    }
    return {};
}

QPoint OnScreen(const QWidget &window, QPoint corner)
{
    const QScreen *screen = QGuiApplication::screenAt(corner);
    if (!screen)
        screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return corner;
    const QRect area = screen->availableGeometry();
    const QMargins m =
        window.windowFlags().testFlag(Qt::FramelessWindowHint) ? QMargins() : Margins(window);
    const QSize frame = window.size().grownBy(m);
    // The max comes last, so a frame wider than the area keeps its left edge on it; for example,
    // area 0 to 1920, frame 800 and corner 1500 give 1120.
    const int x = qMax(area.left(), qMin(corner.x(), area.left() + area.width() - frame.width()));
    const int y = qMax(area.top(), qMin(corner.y(), area.top() + area.height() - frame.height()));
    return QPoint(x, y);
}

void Move(QWidget &window, QPoint corner)
{
    window.move(OnScreen(window, corner));
}

void Apply(QWidget &window, const QRect &place)
{
    window.resize(place.size());
    Move(window, place.topLeft());
}

} // namespace FramePlace
