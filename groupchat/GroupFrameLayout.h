#pragma once

#include "widgets/SkinFrameLayout.h"

#include <QString>

// Outer bounds of a window on the screen, in twips.
using TwipBounds = TwipRect;

// Where every piece of the group window's frame and content stands, in twips,
// and how it follows the window's size, the two splitters and the title's
// double click. It knows no widget: the window applies the rectangles after
// every run. The Tag texts are kept as the window's state and compared as text.
class GroupFrameLayout : public SkinFrameLayout
{
public:
    enum Control {
        lblTitle = FramePieceCount,
        imgClose,
        imgMinimize,
        imgGroup0,
        imgGroup1,
        imgGroup2,
        imgGroup3,
        rtfMesreceive,
        imgHSplit,
        imgCtResize,
        picHSplit,
        tvwGroupUsers,
        imgmdResize,
        picVSplit,
        picChatbar,
        imgback,
        ChkAllowEnter,
        lblAllowEnter,
        rtfmesSend,
        cmdSend,
        lblstatus,
        imgrtResize,
        imgbtResize,
        imgallResize,
        ControlCount
    };

    static constexpr int MinWidth = 5000;
    static constexpr int MinHeight = 5000;
    // The horizontal splitter's limits: this far from the top, this far from the bottom.
    static constexpr int SplitTopLimit = 2500;
    static constexpr int SendAreaLimit = 1800;
    // The vertical splitter's limits from either side, and where a pointer
    // past the left one puts it.
    static constexpr int SideLimit = 1000;
    static constexpr int SideStop = 550;

    GroupFrameLayout();

    // Tag of imgmdResize: the split line's distance from the bottom, as text;
    // empty until known.
    QString SplitTag;
    // Tag of imgTop 1: "Normal" or "Maximized".
    QString SizeTag = QStringLiteral("Normal");
    // Tag of imgGroup 1: "Normal" while a layout records the restore bounds.
    QString RecordTag = QStringLiteral("Normal");
    TwipBounds Restore;

    // One layout run for the window at bounds (outer twips), tpx and tpy twips
    // a pixel. Below the minimum nothing is laid out: the caller raises the
    // dimension named to the minimum and runs the layout again.
    Result Layout(const TwipBounds &window, int tpx, int tpy);

    // The split line at load from the stored ChatHlimitGroup (hl) for a window
    // H high; the window counts as standing at the screen's top.
    void PlaceSplitter(int H, int hl);

    // The vertical splitter: the drag bar's Left for a pointer x twips into
    // the grip of a window W wide; the release at barLeft moves the line and
    // the tree without a layout run.
    int SideBarLeft(int W, int x) const;
    void DropSideSplitter(int barLeft, int tpx);

    // The horizontal splitter: the drag bar's Top for a pointer y twips into
    // the grip; the release at barTop lays the window out again without
    // recording the restore bounds, when the line moved (true).
    int SplitBarTop(int H, int y) const;
    bool DropSplitter(const TwipBounds &window, int barTop, int tpx, int tpy);

    // The title's double click. While "Normal": the bounds to maximise to
    // (SW, SH, the screen in twips) with the current ones kept for the
    // restore; while "Maximized": the kept bounds. The caller moves the window
    // there, runs Layout for the new bounds, then calls FinishTitleDoubleClick.
    // False for any other size state.
    bool TitleDoubleClick(const TwipBounds &current, int SW, int SH, int tpx, int tpy,
                          TwipBounds &target);
    void FinishTitleDoubleClick();
};
