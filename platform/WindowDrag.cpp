#include "platform/WindowDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace WindowDrag {

namespace {

// The window is moved and resized by the program itself: the desktop's own
// move or resize (_NET_WM_MOVERESIZE) asked for once the press is under way
// does not start under every window manager. Where a window cannot place
// itself, the desktop is asked after all.
bool placesItself()
{
    return QGuiApplication::platformName() != QLatin1String("wayland");
}

class Watch : public QObject
{
public:
    Watch(QWidget *window, const QPoint &pressedAt, Qt::Edges edges)
        : QObject(window)
        , mWindow(window)
        , mFrom(pressedAt)
        , mStart(window->pos())
        , mStartGeometry(window->geometry())
        , mEdges(edges)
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
                follow(moved);
            } else if (moved.manhattanLength() >= QApplication::startDragDistance()) {
                if (!placesItself()) {
                    end();
                    if (QWindow *handle = mWindow->windowHandle()) {
                        if (mEdges)
                            handle->startSystemResize(mEdges);
                        else
                            handle->startSystemMove();
                    }
                    break;
                }
                mMoving = true;
                follow(moved);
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
    // Moves the window, or its edges, by what the pointer moved since the press.
    void follow(const QPoint &moved)
    {
        if (!mEdges) {
            mWindow->move(mStart + moved);
            return;
        }
        QRect r = mStartGeometry;
        const QSize least = mWindow->minimumSize().expandedTo(QSize(1, 1));
        if (mEdges & Qt::LeftEdge)
            r.setLeft(std::min(r.left() + moved.x(), r.right() + 1 - least.width()));
        if (mEdges & Qt::RightEdge)
            r.setRight(std::max(r.right() + moved.x(), r.left() - 1 + least.width()));
        if (mEdges & Qt::TopEdge)
            r.setTop(std::min(r.top() + moved.y(), r.bottom() + 1 - least.height()));
        if (mEdges & Qt::BottomEdge)
            r.setBottom(std::max(r.bottom() + moved.y(), r.top() - 1 + least.height()));
        mWindow->setGeometry(r);
        // A window that keeps a least size of its own by growing back keeps
        // the edge that was not pulled where it was.
        const QRect now = mWindow->geometry();
        QPoint corner = now.topLeft();
        if (mEdges & Qt::LeftEdge)
            corner.setX(r.right() + 1 - now.width());
        if (mEdges & Qt::TopEdge)
            corner.setY(r.bottom() + 1 - now.height());
        if (corner != now.topLeft())
            mWindow->move(corner);
    }

    void end()
    {
        mEnded = true;
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> mWindow;
    QPoint mFrom;
    QPoint mStart;
    QRect mStartGeometry;
    Qt::Edges mEdges;
    bool mMoving = false;
    bool mEnded = false;
};

} // namespace

void Arm(QWidget *window, const QPoint &pressedAt, Qt::Edges edges)
{
    if (!window)
        return;
    window = window->window();
    // One watch a window: a press seen by a piece and by its window is one press.
    for (QObject *child : window->children())
        if (auto *watch = dynamic_cast<Watch *>(child); watch && !watch->ended())
            return;
    new Watch(window, pressedAt, edges);
}

} // namespace WindowDrag
