/*
 * Reports which edges a point lies within grip pixels of; a window narrower than twice the grip
 * can report both opposite edges at once.
 */
#include "platform/WindowEdges.h"

namespace WindowEdges {

Qt::Edges At(const QSize &window, const QPoint &at, int grip)
{
    Qt::Edges edges;
    if (at.x() < grip)
        edges |= Qt::LeftEdge;
    if (at.x() >= window.width() - grip)
        edges |= Qt::RightEdge;
    if (at.y() < grip)
        edges |= Qt::TopEdge;
    if (at.y() >= window.height() - grip)
        edges |= Qt::BottomEdge;
    return edges;
}

} // namespace WindowEdges
