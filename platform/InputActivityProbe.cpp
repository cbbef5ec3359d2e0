#include "platform/InputActivityProbe.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPoint>

#ifdef VELMORA_HAVE_XSS
// In a file of its own: the X11 headers' macros clash with Qt's names.
std::unique_ptr<InputActivityProbe> makeX11IdleProbe();
#endif

namespace {

// Cursor polling and an application event filter. Sees the whole desktop's
// mouse moves but only the key and button presses of this program's windows;
// the wheel does not count.
class PollingProbe : public InputActivityProbe, public QObject
{
public:
    PollingProbe()
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(this);
    }

    bool inputSinceLastCall() override
    {
        bool input = mPressed;
        mPressed = false;
        const QPoint pos = QCursor::pos();
        if (pos != mCursor) {
            mCursor = pos;
            input = true;
        }
        return input;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            mPressed = true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool mPressed = false;
    QPoint mCursor{0, 0};
};

} // namespace

std::unique_ptr<InputActivityProbe> makeDesktopInputProbe()
{
#ifdef VELMORA_HAVE_XSS
    if (std::unique_ptr<InputActivityProbe> probe = makeX11IdleProbe())
        return probe;
#endif
    return std::make_unique<PollingProbe>();
}
