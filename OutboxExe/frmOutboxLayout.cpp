/*
 * Places the window's controls in pixels from the twip rectangles that OutboxLayout computes, and
 * runs the two splitter drags. Each drag shows a ghost bar on press and asks the layout, on each
 * move, where the bar goes. On release it re-places every control. mMoving is shared by both
 * drags.
 */
#include "OutboxExe/MailView.h"
#include "OutboxExe/SplitterGrip.h"
#include "OutboxExe/frmOutbox.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextBox.h"

#include <QFrame>
#include <QLabel>
#include <QTreeWidget>

namespace {

// Pixels are multiplied by this to get the layout's twips.
constexpr int kLayoutTwips = OutboxLayout::kTwipsPerPixel;

QRect pixels(const QRect &twips)
{
    return Twips::ToPixels(twips);
}

} // namespace

void frmOutbox::setMode(OutboxLayout::Mode mode)
{
    mLayout.setMode(mode);
}

void frmOutbox::place(const OutboxLayout::Geometry &g)
{
    tvwOutbox->setGeometry(pixels(g.tree));
    imgSplitter->setGeometry(pixels(g.splitterGrip));
    lvwItems->setGeometry(pixels(g.list));
    imgSpltList->setGeometry(pixels(g.listGrip));
    txtNoItems->setGeometry(pixels(g.noItems));
    fraPreview->setGeometry(pixels(g.preview));
    fraHeader->setGeometry(pixels(g.header));
    rtfMesshow->setGeometry(pixels(g.text));
    // The text pane and the mail view share one rectangle; the preview's pane switches show one
    // and hide the other.
    dhtPreview->setGeometry(pixels(g.text));
    fraPreview->setVisible(mLayout.mode() == OutboxLayout::Mode::Normal);
    imgSplitter->raise();
    imgSpltList->raise();
    txtNoItems->raise();
}

int frmOutbox::treeRoom() const
{
    const QAbstractItemView &tree = *tvwOutbox;
    // The column's own measure counts the indent of each level.
    const int pixels = tree.sizeHintForColumn(0) + 2 * tvwOutbox->frameWidth();
    // For example, a column hint of 150 pixels and a frame width of 2 give 154 pixels, which are
    // then scaled to twips.
    return pixels * kLayoutTwips;
}

void frmOutbox::Relayout()
{
    if (isMinimized() || mbolLoading)
        return;
    // Nothing moves while the window is minimized or loading. The layout gets the client size in
    // twips with the frame constants added.
    mLayout.setWindowSize(width() * kLayoutTwips + OutboxLayout::kFrameWidth,
                          height() * kLayoutTwips + OutboxLayout::kFrameHeight);
    place(mLayout.Resize());
}

void frmOutbox::ApplyViewMode()
{
    place(mLayout.ApplyViewMode());
}

void frmOutbox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void frmOutbox::splitterPressed()
{
    const QRect grip = imgSplitter->geometry();
    picSplitter->setGeometry(grip.x(), grip.y(), grip.width() / 2, grip.height() - 1);
    picSplitter->show();
    picSplitter->raise();
    mSplitterBar = mLayout.splitterLeft();
    mMoving = true;
}

void frmOutbox::splitterMoved(QPoint at)
{
    if (!mMoving)
        return;
    // The mouse position is relative to the grip, so adding the grip's own x gives the bar's place
    // in the window; the layout returns where the bar ends up.
    mSplitterBar = mLayout.MoveSplitterBar(imgSplitter->x() * kLayoutTwips + at.x() * kLayoutTwips);
    picSplitter->move(Twips::ToPixels(mSplitterBar), picSplitter->y());
}

void frmOutbox::splitterReleased()
{
    if (mMoving)
        place(mLayout.DropSplitter(mSplitterBar));
    picSplitter->hide();
    mMoving = false;
}

void frmOutbox::listGripPressed()
{
    if (mLayout.mode() != OutboxLayout::Mode::Normal)
        return;
    const QRect grip = imgSpltList->geometry();
    picSpltList->setGeometry(grip.x(), grip.y(), grip.width(), std::max(grip.height() - 1, 2));
    picSpltList->show();
    picSpltList->raise();
    mListBar = mLayout.barTop();
    mMoving = true;
}

void frmOutbox::listGripMoved(QPoint at)
{
    if (!mMoving || mLayout.mode() != OutboxLayout::Mode::Normal)
        return;
    // When MoveListBar returns nothing, the ghost bar stays where it was.
    if (const std::optional<int> bar = mLayout.MoveListBar(
            imgSpltList->y() * kLayoutTwips + at.y() * kLayoutTwips, mListBar)) {
        mListBar = *bar;
        picSpltList->move(picSpltList->x(), Twips::ToPixels(mListBar));
    }
}

void frmOutbox::listGripReleased()
{
    if (mLayout.mode() != OutboxLayout::Mode::Normal)
        return;
    if (mMoving)
        if (const auto g = mLayout.DropListBar(mListBar))
            place(*g);
    picSpltList->hide();
    mMoving = false;
}
