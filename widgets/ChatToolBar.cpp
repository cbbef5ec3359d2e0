/*
 * Builds a conversation window's tool bar as a white strip holding one picture label per tool
 * design, placed by its twip coordinates. A click on a tool index goes to the command interface
 * chosen by that design's action. Tools that switch a style show their state through the label's
 * own frame.
 */
#include "widgets/ChatToolBar.h"

#include "widgets/SkinnedFrame.h"

#include <QLabel>
#include <QWidget>

namespace ChatToolBar {

QWidget *CreateStrip(QWidget *window, QLabel *&back)
{
    auto *strip = new QWidget(window);
    // Without auto-fill the white Window colour set next would never be painted behind the strip.
    strip->setAutoFillBackground(true);
    QPalette white = strip->palette();
    white.setColor(QPalette::Window, Qt::white);
    strip->setPalette(white);
    back = SkinnedFrame::Picture(strip);
    // Only the frame-piece key is stored on the label here; no picture is drawn in this function.
    back->setProperty("art", QStringLiteral("TOOLBAR"));
    return strip;
}

QLabel *CreateTool(QWidget *strip, const ChatToolDesign &design, int width, int height)
{
    QLabel *tool = SkinnedFrame::Picture(strip);
    tool->setToolTip(QString::fromLatin1(design.tip));
    // Design places are in twips, so the whole rectangle goes through Pixels before it becomes the
    // geometry.
    tool->setGeometry(SkinnedFrame::Pixels({design.left, design.top, width, height}));
    tool->setVisible(design.shown);
    return tool;
}

void ShowPressed(QLabel *tool, bool pressed)
{
    tool->setFrameStyle(pressed ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    tool->setLineWidth(pressed ? 2 : 0);
}

void Click(std::span<const ChatToolDesign> tools, int Index, ChatToolCommands &commands)
{
    // Index -1 fails the first test and Index equal to tools.size() fails the second, so the
    // size_t cast below never wraps.
    if (Index < 0 || size_t(Index) >= tools.size())
        return;
    switch (tools[size_t(Index)].action) {
    case ChatToolAction::Style:
        // The tool's own index is passed on, since it names which style to switch.
        commands.toggleStyle(Index);
        break;
    case ChatToolAction::Emoticons:
        commands.showEmoticons();
        break;
    case ChatToolAction::Presets:
        commands.showPresetMenu();
        break;
    case ChatToolAction::Font:
        commands.chooseFont();
        break;
    case ChatToolAction::Files:
        commands.chooseFilesToSend();
        break;
    case ChatToolAction::None:
        break;
    }
}

} // namespace ChatToolBar
