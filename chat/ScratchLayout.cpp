/*
 * A document layout that does no work. Every query answers with nothing, and changes are ignored,
 * so editing the document never shapes or breaks lines.
 */
#include "chat/ScratchLayout.h"

#include <QTextDocument>
#include <QTextEdit>

ScratchLayout::ScratchLayout(QTextDocument *doc)
    : QAbstractTextDocumentLayout(doc)
{}

void ScratchLayout::Install(QTextEdit &box)
{
    // The document takes the layout as its own, and setDocumentLayout deletes the layout the box
    // had before.
    box.document()->setDocumentLayout(new ScratchLayout(box.document()));
}

void ScratchLayout::draw(QPainter *, const PaintContext &) {}

int ScratchLayout::hitTest(const QPointF &, Qt::HitTestAccuracy) const
{
    // -1 answers that no point lies on any position, since nothing has a place.
    return -1;
}

int ScratchLayout::pageCount() const
{
    return 1;
}

QSizeF ScratchLayout::documentSize() const
{
    return {};
}

QRectF ScratchLayout::frameBoundingRect(QTextFrame *) const
{
    return {};
}

QRectF ScratchLayout::blockBoundingRect(const QTextBlock &) const
{
    return {};
}

void ScratchLayout::documentChanged(int, int, int) {}
