#pragma once

#include <span>

class QLabel;
class QWidget;

// What a click on a tool runs; None for the tools wired on their own (voice,
// colour) and for those that do nothing.
enum class ChatToolAction { None, Style, Emoticons, Presets, Font, Files };

// One tool of a conversation window's tool bar: its tip, its design place in
// twips, whether it shows from the start, its picture's key ("" for one set
// later) and what a click on it runs.
struct ChatToolDesign
{
    const char *tip;
    int left;
    int top;
    bool shown;
    const char *picture;
    ChatToolAction action;
};

// The composing commands a window's tool bar runs.
class ChatToolCommands
{
public:
    // Index: the tool's number, which names the style (bold, italic, underline).
    virtual void toggleStyle(int Index) = 0;
    virtual void showEmoticons() = 0;
    virtual void showPresetMenu() = 0;
    virtual void chooseFont() = 0;
    virtual void chooseFilesToSend() = 0;

protected:
    ~ChatToolCommands() = default;
};

// The tool bar above a conversation window's typing box.
namespace ChatToolBar {

// The white strip that holds the tools, with its background picture (back).
QWidget *CreateStrip(QWidget *window, QLabel *&back);

// A tool's picture label on the strip, width x height twips, at its place,
// with its tip, shown or hidden.
QLabel *CreateTool(QWidget *strip, const ChatToolDesign &design, int width, int height);

// A tool that stays down while what it switches is on (bold, italic,
// underline) shows it with a sunken edge.
void ShowPressed(QLabel *tool, bool pressed);

// Runs what a click on tool Index of tools does; nothing for an Index
// outside them.
void Click(std::span<const ChatToolDesign> tools, int Index, ChatToolCommands &commands);

} // namespace ChatToolBar
