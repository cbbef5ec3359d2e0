#pragma once

#include "widgets/SkinFrameLayout.h"

#include <QString>

// Where every piece of the chat window's frame and content stands, in twips,
// and how it follows the window's size and the splitter. It knows no widget:
// the window applies the rectangles after every run.
class ChatFrameLayout : public SkinFrameLayout
{
public:
    enum Control {
        rtfMesreceive = FramePieceCount,
        pctChatbar,
        imgback,
        imgmdResize,
        picVSplit,
        rtfmesSend,
        cmdSend,
        cmdSeal,
        lblstatus,
        lblTitle,
        lblChatUser,
        imgClose,
        imgMinimize,
        ChkAllowEnter,
        chkSeal,
        lblAllowEnter,
        lblSeal,
        ControlCount
    };

    static constexpr int MinWidth = 6250;
    static constexpr int MinHeight = 4500;
    // The splitter keeps at least this much above it and this much below it.
    static constexpr int SplitTopLimit = 2500;
    static constexpr int SplitBottomLimit = 1500;

    ChatFrameLayout();

    // The whole widths of the two check boxes' captions in the window's font.
    // A caption that would run into the tools on its left gets less room
    // (the window then shortens its text).
    int AllowEnterCaption = 810;
    int SealCaption = 360;
    // The right edge of the tool bar's last tool (Speak, once voice is on).
    static constexpr int ToolsRight = 3195 + 345;

    // The splitter's distance from the window's bottom edge, as text.
    QString SplitterTag;

    // One layout run for a window of W x H twips, px twips a pixel. A window
    // below the minimum is not laid out: the caller sets the minimum in the
    // dimension named and runs the layout again.
    Result Layout(int W, int H, int px);

    // Places the splitter at load from the saved ChatHlimit (hl) for a window
    // of height H whose top stands at screenTop.
    void PlaceSplitter(int H, int hl, int screenTop);

    // Where the drag bar goes for a mouse at y twips below the handle's top.
    int DragBarTop(int H, int mouseY) const;
    // A drag ended with the bar at barTop; true when the splitter moved (the
    // caller then lays the window out again).
    bool DropSplitter(int H, int barTop);

private:
    void horizontal(int W, int px);
    void vertical(int H, int px);
    SendAreaRects sendArea();
};
