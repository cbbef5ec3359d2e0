#include "platform/WindowDrag.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace WindowDrag {

namespace {

class Watch : public QObject
{
public:
    explicit Watch(QWidget *window)
        : QObject(window)
        , mWindow(window)
        , mFrom(QCursor::pos())
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (mEnded)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<const QMouseEvent *>(event);
            if (!(mouse->buttons() & Qt::LeftButton)) {
                end();
            } else if ((mouse->globalPosition().toPoint() - mFrom).manhattanLength() >=
                       QApplication::startDragDistance()) {
                end();
                if (QWindow *handle = mWindow ? mWindow->windowHandle() : nullptr)
                    handle->startSystemMove();
            }
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            end();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void end()
    {
        mEnded = true;
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> mWindow;
    QPoint mFrom;
    bool mEnded = false;

public:
    bool ended() const { return mEnded; }
};

} // namespace

void Arm(QWidget *window)
{
    if (!window)
        return;
    window = window->window();
    // One watch a window: a press seen by a piece and by its window is one press.
    for (QObject *child : window->children())
        if (auto *watch = dynamic_cast<Watch *>(child); watch && !watch->ended())
            return;
    new Watch(window);
}

} // namespace WindowDrag
