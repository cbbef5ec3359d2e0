#include "platform/WindowDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace WindowDrag {

namespace {

// The window is moved by the program itself: the desktop's own move
// (_NET_WM_MOVERESIZE) asked for once the press is under way does not start
// under every window manager. Where a window cannot place itself, the
// desktop is asked after all.
bool placesItself()
{
    return QGuiApplication::platformName() != QLatin1String("wayland");
}

class Watch : public QObject
{
public:
    Watch(QWidget *window, const QPoint &pressedAt)
        : QObject(window)
        , mWindow(window)
        , mFrom(pressedAt)
        , mStart(window->pos())
    {
        qApp->installEventFilter(this);
    }

    bool ended() const { return mEnded; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (mEnded || !mWindow)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<const QMouseEvent *>(event);
            const QPoint moved = mouse->globalPosition().toPoint() - mFrom;
            if (!(mouse->buttons() & Qt::LeftButton)) {
                end();
            } else if (mMoving) {
                mWindow->move(mStart + moved);
            } else if (moved.manhattanLength() >= QApplication::startDragDistance()) {
                if (!placesItself()) {
                    end();
                    if (QWindow *handle = mWindow->windowHandle())
                        handle->startSystemMove();
                    break;
                }
                mMoving = true;
                mWindow->move(mStart + moved);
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
    QPoint mStart;
    bool mMoving = false;
    bool mEnded = false;
};

} // namespace

void Arm(QWidget *window, const QPoint &pressedAt)
{
    if (!window)
        return;
    window = window->window();
    // One watch a window: a press seen by a piece and by its window is one press.
    for (QObject *child : window->children())
        if (auto *watch = dynamic_cast<Watch *>(child); watch && !watch->ended())
            return;
    new Watch(window, pressedAt);
}

} // namespace WindowDrag
