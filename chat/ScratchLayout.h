#pragma once

#include <QAbstractTextDocumentLayout>

class QTextEdit;

// The layout of a box that only composes and is never seen: it lays nothing
// out. A hidden box otherwise shapes and breaks every line it is given, and
// a message passes through it several times on its way into a conversation.
class ScratchLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT

public:
    explicit ScratchLayout(QTextDocument *doc);

    // Gives box this layout.
    static void Install(QTextEdit &box);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
};
