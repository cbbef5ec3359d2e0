#include "widgets/SkinnedFrame.h"

#include "platform/WindowDrag.h"
#include "platform/WindowEdges.h"
#include "widgets/ChatPictures.h"

#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace SkinnedFrame {

QRect Pixels(const TwipRect &r)
{
    return Twips::ToPixels(r.L, r.T, r.W, r.H);
}

QLabel *Picture(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setScaledContents(true);
    return label;
}

QLabel *Piece(QWidget *window, const char *art, const TwipRect &at)
{
    QLabel *label = Picture(window);
    label->setProperty("art", QString::fromLatin1(art));
    label->setGeometry(Pixels(at));
    label->installEventFilter(window);
    label->setMouseTracking(true);
    return label;
}

void CreatePieces(QWidget *window, const FramePieces &pieces, const SkinFrameRects &at)
{
    // Made in the order they stack in: left, then right, and the top strip
    // above both. The lower side piece keeps its size and, in a short window,
    // reaches up past the strip; the strip stays whole over it, to the left
    // edge, for the double-click and the drag.
    for (int i = 0; i < 3; ++i)
        pieces.left[i] = Piece(window, "SIDE", at.left[i]);
    for (int i = 0; i < 3; ++i)
        pieces.right[i] = Piece(window, "SIDE", at.right[i]);
    for (int i = 0; i < 6; ++i)
        pieces.bottom[i] = Piece(window, i < 3 ? "BOTTOM" : "STRIP", at.bottom[i]);
    pieces.top = {Piece(window, "TOPCORNER", at.top[0]), Piece(window, "TOP", at.top[1]),
                  Piece(window, "TOPCORNER", at.top[2])};
}

void PlacePieces(const FramePieces &pieces, const SkinFrameRects &at)
{
    for (int i = 0; i < 3; ++i) {
        pieces.top[i]->setGeometry(Pixels(at.top[i]));
        pieces.left[i]->setGeometry(Pixels(at.left[i]));
        pieces.right[i]->setGeometry(Pixels(at.right[i]));
    }
    for (int i = 0; i < 6; ++i)
        pieces.bottom[i]->setGeometry(Pixels(at.bottom[i]));
}

void RedrawPieces(QWidget *window)
{
    // The pictures are drawn for the size they are shown at.
    for (QLabel *p : window->findChildren<QLabel *>()) {
        const QString art = p->property("art").toString();
        if (!art.isEmpty() && p->pixmap().size() != p->size())
            p->setPixmap(ChatPictures::FramePiece(art, p->size()));
    }
}

void ShowCaptionButton(QLabel *button, const QString &key, bool hover)
{
    button->setPixmap(
        ChatPictures::GetPicture(hover ? key + QStringLiteral("OVER") : key, button->size()));
}

bool StartEdgeResize(QWidget *window, QWidget *piece, QMouseEvent *event)
{
    // The window has no border of the desktop's: its own edges resize it.
    const QPoint at = piece->mapTo(window, event->position().toPoint());
    const Qt::Edges edges = WindowEdges::At(window->size(), at);
    if (!edges || !window->windowHandle())
        return false;
    window->windowHandle()->startSystemResize(edges);
    return true;
}

bool FramePress(QWidget *window, QWidget *piece, QMouseEvent *event, bool onTitle)
{
    if (!onTitle)
        return StartEdgeResize(window, piece, event);
    // The whole strip, its outermost pixels too, takes a double-click: a
    // press there moves the window, or resizes it by the edge it is on, only
    // once the pointer goes the drag distance. Handed to the desktop at the
    // press, a resize would go on through the double-click's maximising.
    const QPoint at = piece->mapTo(window, event->position().toPoint());
    WindowDrag::Arm(window, event->globalPosition().toPoint(), WindowEdges::At(window->size(), at));
    return true;
}

} // namespace SkinnedFrame
