#pragma once

#include "platform/Twips.h"

#include <QRect>

#include <optional>

// Where the panes of the Outbox window go, in twips: the tree on the left, the
// item list at the top right, the preview below it, and the two splitters
// between them. "Normal" shows the preview; "Files" gives the list the whole
// height. Width and height are the window's outer size: its client area plus
// the frame allowance below, so that the panes end flush with the client area.
class OutboxLayout
{
public:
    static constexpr int kTwipsPerPixel = Twips::kPerPixel;
    static constexpr int kFrameWidth = 80;   // twips beside the client area
    static constexpr int kFrameHeight = 390; // twips above and below it
    static constexpr int kMinWidth = 3000;
    static constexpr int kDesignClientWidth = 10560;
    static constexpr int kDesignClientHeight = 6525;
    static constexpr int kDesignSplitterLeft = 2310;
    static constexpr int kDesignListBottom = 30 + 2700;
    static constexpr int kHeaderHeight = 900;

    enum class Mode { Normal, Files };

    struct Geometry
    {
        QRect tree, splitterGrip, list, listGrip, noItems, preview, header, text;
    };

    // The window's outer size in twips.
    void setWindowSize(int width, int height);
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    int scaleHeight() const { return mHeight - kFrameHeight; }

    Mode mode() const { return mMode; }
    void setMode(Mode mode) { mMode = mode; }
    void setHeaderVisible(bool visible) { mHeaderVisible = visible; }

    // The tree/list border (the left of the vertical grip) and the top of the
    // horizontal bar, as saved and restored.
    int splitterLeft() const { return mSplitterLeft; }
    int barTop() const { return mBarTop; }
    void restore(std::optional<int> splitterLeft, std::optional<int> barTop);

    // Places every pane for the border x and list/preview border y; a border
    // further right than width - 2000 is moved back there.
    Geometry SizeControls(int splitterLeft, int listSplitTop);
    // After any change of the window's size; the width is at least kMinWidth.
    Geometry Resize();
    Geometry ApplyViewMode();
    const Geometry &geometry() const { return mGeometry; }

    // The vertical splitter: the bar follows the pointer (clamped to 50 and
    // width - 500) and the border lands where the bar was let go.
    int MoveSplitterBar(int pointer) const;
    Geometry DropSplitter(int barLeft);
    // The horizontal splitter: the bar moves only while the pointer is more
    // than 1000 from the top and from the tree's bottom; nothing in Files mode.
    std::optional<int> MoveListBar(int pointer, int currentBar) const;
    std::optional<Geometry> DropListBar(int barTop);

private:
    int mWidth = kDesignClientWidth + kFrameWidth;
    int mHeight = kDesignClientHeight + kFrameHeight;
    Mode mMode = Mode::Normal;
    bool mHeaderVisible = false;
    int mSplitterLeft = kDesignSplitterLeft;
    int mBarTop = kDesignListBottom;
    int mListSplitTop = -1;     // the Normal border while Files is shown; -1 until the first layout
    bool mFilesApplied = false; // the last layout was the Files one
    Geometry mGeometry;
};
