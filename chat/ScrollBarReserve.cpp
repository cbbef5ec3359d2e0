/*
 * Estimates, from the box's default font, how many lines the coming text adds. When they will not
 * fit, it switches the scroll bar on until the object is destroyed.
 */
#include "chat/ScrollBarReserve.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

ScrollBarReserve::ScrollBarReserve(QTextEdit &box, qsizetype characters, int paragraphs)
    : mBox(box)
{
    // Guessing is only worth it for a wrapping box that shows the bar on its own and does not show
    // it yet.
    if (box.verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded ||
        box.verticalScrollBar()->isVisibleTo(&box) || box.lineWrapMode() == QTextEdit::NoWrap)
        return;
    const QTextDocument &doc = *box.document();
    const QFontMetricsF metrics(doc.defaultFont());
    const double width = box.viewport()->width() - 2 * doc.documentMargin();
    if (width <= 0)
        return;
    // For example, 300 characters of 6-pixel average width in a 400-pixel line give floor(4.5) = 4
    // lines, plus one for each paragraph.
    const double lines =
        paragraphs + std::floor(double(characters) * metrics.averageCharWidth() / width);
    if (doc.size().height() + lines * metrics.lineSpacing() <= box.viewport()->height())
        return;
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mReserved = true;
}

ScrollBarReserve::~ScrollBarReserve()
{
    if (mReserved)
        mBox.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}
