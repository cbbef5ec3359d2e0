#include "widgets/ChatToolBar.h"

#include "widgets/SkinnedFrame.h"

#include <QLabel>
#include <QWidget>

namespace ChatToolBar {

QWidget *CreateStrip(QWidget *window, QLabel *&back)
{
    auto *strip = new QWidget(window);
    strip->setAutoFillBackground(true);
    QPalette white = strip->palette();
    white.setColor(QPalette::Window, Qt::white);
    strip->setPalette(white);
    back = SkinnedFrame::Picture(strip);
    back->setProperty("art", QStringLiteral("TOOLBAR"));
    return strip;
}

QLabel *CreateTool(QWidget *strip, const ChatToolSpec &spec, int width, int height)
{
    QLabel *tool = SkinnedFrame::Picture(strip);
    tool->setToolTip(QString::fromLatin1(spec.tip));
    tool->setGeometry(SkinnedFrame::Pixels({spec.left, spec.top, width, height}));
    tool->setVisible(spec.shown);
    return tool;
}

} // namespace ChatToolBar
