#pragma once

class QLabel;
class QWidget;

// One tool of a conversation window's tool bar: its tip, its design place in
// twips, whether it shows from the start and its picture's key ("" for one
// set later).
struct ChatToolSpec
{
    const char *tip;
    int left;
    int top;
    bool shown;
    const char *picture;
};

// The tool bar above a conversation window's typing box.
namespace ChatToolBar {

// The white strip that holds the tools, with its background picture (back).
QWidget *CreateStrip(QWidget *window, QLabel *&back);

// A tool's picture label on the strip, width x height twips, at its place,
// with its tip, shown or hidden.
QLabel *CreateTool(QWidget *strip, const ChatToolSpec &spec, int width, int height);

} // namespace ChatToolBar
