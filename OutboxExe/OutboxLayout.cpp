/*
 * Computes the pane rectangles from the window size and two borders, and keeps the state that
 * carries the list/preview border between the Normal and Files layouts. Resize and ApplyViewMode
 * choose the bar top and pass it, with the splitter left, to SizeControls. SizeControls builds
 * every rectangle and stores them in mGeometry. MoveListBar and Resize read that stored geometry,
 * so a layout must have run first. mListSplitTop is -1 until the first layout; after that it keeps
 * the Normal border, so leaving Files restores it.
 */
#include "OutboxExe/OutboxLayout.h"

#include <algorithm>

namespace {

// Negative widths or heights become 0, so a window too small for a pane gives an empty rectangle,
// not an inverted one.
QRect rect(int left, int top, int width, int height)
{
    return QRect(left, top, std::max(width, 0), std::max(height, 0));
}

} // namespace

void OutboxLayout::setWindowSize(int width, int height)
{
    mWidth = width;
    mHeight = height;
}

void OutboxLayout::restore(std::optional<int> splitterLeft, std::optional<int> barTop)
{
    if (splitterLeft)
        mSplitterLeft = *splitterLeft;
    if (barTop)
        mBarTop = *barTop;
}

OutboxLayout::Geometry OutboxLayout::SizeControls(int splitterLeft, int listSplitTop)
{
    // With the default width 10640 the border can be at most 8640.
    splitterLeft = std::min(splitterLeft, mWidth - 2000);
    mSplitterLeft = splitterLeft;
    // In Files mode the bar top given is the full height, so it must not overwrite the remembered
    // Normal border.
    if (mMode != Mode::Files)
        mListSplitTop = listSplitTop;

    Geometry g;
    const int treeHeight = mHeight - 400;
    g.tree = rect(15, 10, splitterLeft, treeHeight);
    g.splitterGrip = rect(splitterLeft, g.tree.top(), 120, g.tree.height());
    const int listLeft = splitterLeft + 70;
    const int listWidth = mWidth - (g.tree.width() + 150);
    // The list starts at top 10, so its bottom edge (top + height) equals listSplitTop, and Resize
    // later reads it back from there.
    g.list = rect(listLeft, g.tree.top(), listWidth, listSplitTop - g.tree.top());
    g.listGrip = rect(listLeft, listSplitTop, listWidth, 75);
    g.noItems = rect(listLeft + 30, 345, listWidth, 285);
    // Default sizes: treeHeight is 6515 and the bar is at 2730, so the preview starts at 2770 and
    // is 3745 high. In Files mode the bar is at 6525, and the height is 6515 - 6565 = -50, which
    // rect turns into 0.
    g.preview = rect(listLeft, g.list.top() + g.list.height() + 40, listWidth,
                     treeHeight - (g.list.height() + 50));
    // Inside the preview frame.
    g.header = rect(0, 0, g.preview.width(), kHeaderHeight);
    if (mHeaderVisible)
        g.text = rect(0, kHeaderHeight, g.preview.width(), g.preview.height() - kHeaderHeight);
    else
        g.text = rect(0, 0, g.preview.width(), g.preview.height());
    mGeometry = g;
    return g;
}

OutboxLayout::Geometry OutboxLayout::Resize()
{
    mWidth = std::max(mWidth, kMinWidth);
    if (mMode == Mode::Files) {
        // Files mode always takes the whole client height, 6525 at the default size.
        mBarTop = scaleHeight();
        mFilesApplied = true;
    } else if (mListSplitTop == -1) {
        // The first layout keeps the border restored at start-up.
        mListSplitTop = mBarTop;
    } else {
        // Carries over the border placed by the last layout, so a resize never moves it.
        mBarTop = mGeometry.list.top() + mGeometry.list.height();
    }
    return SizeControls(mSplitterLeft, mBarTop);
}

OutboxLayout::Geometry OutboxLayout::ApplyViewMode()
{
    if (mMode == Mode::Normal) {
        // Before any layout there is no remembered border, and mBarTop keeps its restored value.
        if (mListSplitTop != -1)
            mBarTop = mListSplitTop;
        mFilesApplied = false;
    } else {
        // Applied again, the Files layout keeps the Normal border it remembers.
        if (!mFilesApplied)
            mListSplitTop = mBarTop;
        mFilesApplied = true;
        mBarTop = scaleHeight();
    }
    return SizeControls(mSplitterLeft, mBarTop);
}

int OutboxLayout::MoveSplitterBar(int pointer) const
{
    if (pointer < 500)
        return 50;
    if (pointer > mWidth - 500)
        return mWidth - 500;
    return pointer;
}

OutboxLayout::Geometry OutboxLayout::DropSplitter(int barLeft)
{
    return SizeControls(barLeft, mBarTop);
}

std::optional<int> OutboxLayout::MoveListBar(int pointer, int currentBar) const
{
    if (mMode != Mode::Normal)
        return std::nullopt;
    // For example, with a tree 6515 high a pointer is taken only between 1001 and 5514; otherwise
    // the bar stays at currentBar.
    if (pointer > 1000 && pointer < mGeometry.tree.height() - 1000)
        return pointer;
    return currentBar;
}

std::optional<OutboxLayout::Geometry> OutboxLayout::DropListBar(int barTop)
{
    if (mMode != Mode::Normal)
        return std::nullopt;
    // Stores the new bar top first, so the next Resize or mode change keeps it.
    mBarTop = barTop;
    return SizeControls(mSplitterLeft, barTop);
}
