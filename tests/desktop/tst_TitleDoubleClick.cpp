#include "core/WindowRegistry.h"
#include "groupchat/frmGroupChat.h"
#include "platform/DesignFont.h"

#include "chat/ChatTestCopy.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleHints>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <QtTest>

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>

// A double-click on the title strip of a window that draws its own frame
// maximises it, clicked as a person clicks: through the X server (XTest), with
// the window manager watching the pointer. A press that hands the pointer to
// the window manager at once would swallow the second click.
class tst_TitleDoubleClick : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void maximises_data();
    void maximises();
    void stripEdgeResizesOnADrag_data();
    void stripEdgeResizesOnADrag();
    void movesOnlyPastTheDragDistance_data();
    void movesOnlyPastTheDragDistance();
};

namespace {

// How long clicks sent through the X server may take to reach the window,
// and the window manager to carry out what the program asked of it.
const int kClicksLandWithin = TestTime::scaled(15000);

// Opens the window; returns it and its title strip.
using Opener = std::function<std::pair<QWidget *, QWidget *>(ChatTestCopy &, BobPeer &)>;

std::pair<QWidget *, QWidget *> chatWindow(ChatTestCopy &a, BobPeer &bob)
{
    if (!bob.logIn(a))
        return {};
    WindowRegistry::OpenChatWindow(a.ctx(), QStringLiteral("BOB"), QStringLiteral("PC1"), bob.ip());
    frmChat *w = a.window(QStringLiteral("BOB@PC1"));
    if (!w)
        return {};
    w->show();
    return {w, w->lblTitle};
}

std::pair<QWidget *, QWidget *> groupChat(ChatTestCopy &a, BobPeer &)
{
    auto *w = new frmGroupChat(a.ctx());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return {w, w->lblTitle};
}

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Tells whether the program saw a mouse button go up: a press the window
// manager took over ends without one.
class ReleaseSeen : public QObject
{
public:
    ReleaseSeen() { qApp->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        seen = seen || event->type() == QEvent::MouseButtonRelease;
        return false;
    }
};

// The window's frame on the desktop, as the window system last reported it.
// The widget's own figure can lag: a frameless window placed at the screen's
// corner has been seen to report a frame of one pixel there for good.
QRect frame(const QWidget *window)
{
    // A window that has closed itself has no frame: the row fails on it.
    if (!window)
        return {};
    return window->windowHandle() ? window->windowHandle()->frameGeometry()
                                  : window->frameGeometry();
}

// Where the X server has the window now, in the screen's coordinates. Qt's
// own figures follow what the program asked for at once; the window manager
// carries it out in its own time, seconds late on a busy desktop, and a click
// sent before it has lands on whatever was there: on the desktop, or on the
// window's other place. A person clicks on what the screen shows.
QRect onServer(const QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!window || !x11 || !window->windowHandle())
        return {};
    xcb_connection_t *c = x11->connection();
    const auto id = xcb_window_t(window->winId());
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> size(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &free);
    if (!size)
        return {};
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, size->root, 0, 0),
                                        nullptr),
        &free);
    return at ? QRect(at->dst_x, at->dst_y, size->width, size->height) : QRect();
}

// The X server shows the window where the program put it last: a click may go.
bool settled(const QWidget *window)
{
    return window && onServer(window) == window->geometry();
}

// Alice's copy with Bob on line, and the window under test opened in it:
// window and title are set once the window manager has framed it. A row that
// fails leaves through here too: the window goes before the copy it lives in,
// so the next row starts clean.
struct FramedWindow
{
    explicit FramedWindow(const Opener &open)
        : a(2, "alice", "Alice")
    {
        if (!a.started)
            return;
        const auto [opened, strip] = open(a, bob);
        held = opened;
        if (!opened || !strip || !QTest::qWaitForWindowExposed(opened))
            return;
        // A window the window manager has not placed yet reports a frame of
        // one pixel at the screen's corner, a frameless one too, which has
        // nothing else to wait for: its frame counts once it has the window's size.
        const bool framed = QTest::qWaitFor(
            [this] {
                const QWidget *w = held;
                if (!w)
                    return false;
                const QRect f = frame(w);
                if (f.width() <= 1 || f.height() <= 1)
                    return false;
                return w->windowFlags().testFlag(Qt::FramelessWindowHint) ? f.size() == w->size()
                                                                          : f != w->geometry();
            },
            5000);
        if (framed && QTest::qWaitFor([this] { return settled(held); }, kClicksLandWithin)) {
            window = opened;
            title = strip;
        }
    }
    ~FramedWindow()
    {
        if (!held)
            return;
        held->close();
        delete held.data();
    }

    ChatTestCopy a;
    BobPeer bob;
    QPointer<QWidget> held;
    QPointer<QWidget> window;
    QPointer<QWidget> title;
};

// Puts the pointer on a point of the screen, through the X server.
bool pointAt(const QPoint &at)
{
    return xdotool(
               {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}) &&
           QTest::qWaitFor([at] { return QCursor::pos() == at; }, 5000);
}

// Puts the pointer on the middle of the title label.
bool pointAt(const QWidget *title)
{
    return pointAt(title->mapToGlobal(title->rect().center()));
}

// A point of the title strip at the given share of the window's width, on the
// label's row: where a person grabs the bar. Empty where that point is not
// the strip's own picture (the label, a caption button, nothing of the window).
std::optional<QPoint> onStrip(const QWidget *window, const QWidget *title, double share)
{
    const int y = title->mapTo(window, title->rect().center()).y();
    const QPoint at = window->mapToGlobal(QPoint(int(window->width() * share), y));
    const QWidget *under = window->childAt(window->mapFromGlobal(at));
    if (!under || under == title || under->window() != window ||
        !under->property("art").toString().startsWith(QLatin1String("TOP")))
        return std::nullopt;
    return at;
}

// Two clicks 80 ms apart, the pointer still: quick ones, or ones held a little.
QStringList quickClicks()
{
    return {QStringLiteral("click"),   QStringLiteral("--repeat"), QStringLiteral("2"),
            QStringLiteral("--delay"), QStringLiteral("80"),       QStringLiteral("1")};
}

QStringList heldClicks()
{
    const QStringList press{QStringLiteral("mousedown"), QStringLiteral("1"),
                            QStringLiteral("sleep"),     QStringLiteral("0.12"),
                            QStringLiteral("mouseup"),   QStringLiteral("1")};
    return press + QStringList{QStringLiteral("sleep"), QStringLiteral("0.08")} + press;
}

// What the window shows at a point of the screen: the widget's class and art.
QString under(const QWidget *window, const QPoint &at)
{
    const QWidget *w = window->childAt(window->mapFromGlobal(at));
    if (!w)
        return QStringLiteral("the window itself");
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                       w->property("art").toString());
}

// How far short of the window's right edge its title strip ends: the same at
// every size once the window's layout has caught up with a resize. The layout
// follows a turn of the event loop after the frame does, and a point taken
// from the old one lands on another piece, a caption button even.
int stripGap(const QWidget *window)
{
    if (!window)
        return -1;
    int right = -1;
    for (const QWidget *piece : window->findChildren<QWidget *>()) {
        if (piece->isVisible() &&
            piece->property("art").toString().startsWith(QLatin1String("TOP")))
            right = qMax(right, piece->mapTo(window, QPoint(piece->width(), 0)).x());
    }
    return window->width() - right;
}

QString text(const QPoint &p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

Q_DECLARE_METATYPE(Opener)

void tst_TitleDoubleClick::initTestCase()
{
    QVERIFY(DesignFont::Install());
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed: no clicks through the X server");
}

void tst_TitleDoubleClick::maximises_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QStringList>("clicks");
    const QStringList quick = quickClicks();
    const QStringList held = heldClicks();
    QTest::newRow("chat, quick") << Opener(chatWindow) << quick;
    QTest::newRow("chat, held") << Opener(chatWindow) << held;
    QTest::newRow("group chat, quick") << Opener(groupChat) << quick;
    QTest::newRow("group chat, held") << Opener(groupChat) << held;
}

void tst_TitleDoubleClick::maximises()
{
    QFETCH(Opener, open);
    QFETCH(QStringList, clicks);
    // The X server stamps each press with its own time, and on a busy machine
    // xdotool's pauses between them stretch past the desktop's 400 ms: what
    // is tested here is where a double-click is taken, not how quick it was.
    QStyleHints *hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(1200);
    const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
    FramedWindow opened(open);
    QVERIFY(opened.a.started);
    // Held so that a window that closes itself under a click fails the row.
    const QPointer<QWidget> window = opened.window;
    const QPointer<QWidget> title = opened.title;
    QVERIFY(window);
    const QRect normal = frame(window);
    const int gap = stripGap(window);
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // Maximised, as the frame on the desktop shows it: nearly the whole free
    // screen, and all of it on the screen.
    const auto maximised = [&] {
        const QRect now = frame(window);
        return free.contains(now) && now.width() * 10 >= free.width() * 9 &&
               now.height() * 10 >= free.height() * 8;
    };
    // The label first, then the strip's first pixels at the window's left
    // edge (the outermost are the edge a drag resizes by, and in a short
    // window the lower side piece reaches up behind them), then the bare
    // strip on both sides of the label: a person double-clicks wherever the
    // bar is, and a second double-click there gives the window its size back.
    struct Target
    {
        QString where;
        QPoint at;
    };
    const QPoint label = title->mapToGlobal(title->rect().center());
    QList<Target> targets{{QStringLiteral("the title label"), label}};
    const int row = title->mapTo(window, title->rect().center()).y();
    for (const int x : {1, 3, 5, 8, 11, 15})
        targets.append({QStringLiteral("the strip %1 px from the left").arg(x),
                        window->mapToGlobal(QPoint(x, row))});
    int stripPoints = 0;
    for (const double share : {0.04, 0.15, 0.3, 0.5, 0.7}) {
        if (const std::optional<QPoint> at = onStrip(window, title, share)) {
            ++stripPoints;
            targets.append({QStringLiteral("%1 of the strip's width").arg(share), *at});
        }
    }
    for (const Target &target : targets) {
        const QString where =
            target.where + QStringLiteral(" (") + under(window, target.at) + QStringLiteral(")");
        QVERIFY(pointAt(target.at));
        // A person's double-click, through the X server in real time. A window
        // manager that took the pointer at the first press would hold it through
        // the second.
        QVERIFY(xdotool(clicks));
        // A window manager starved by a busy machine lets the clicks through
        // late, seconds late at worst.
        QTRY_VERIFY2_WITH_TIMEOUT(
            maximised(),
            qPrintable(QStringLiteral("frame %1 after the double-click on %2, %3 before, on %4")
                           .arg(text(frame(window)), where, text(normal), text(free))),
            kClicksLandWithin);
        QVERIFY2(window,
                 qPrintable(QStringLiteral("the window closed on a double-click on ") + where));
        QTRY_COMPARE(stripGap(window), gap);
        QTRY_VERIFY_WITH_TIMEOUT(settled(window), kClicksLandWithin);
        // Back at its size by a double-click on the maximised strip, wherever
        // it is bare.
        std::optional<QPoint> back;
        if (target.at == label)
            back = title->mapToGlobal(title->rect().center());
        for (const double again : {0.04, 0.15, 0.3, 0.5, 0.7}) {
            if (!back)
                back = onStrip(window, title, again);
        }
        QVERIFY2(back, "no bare strip on the maximised window");
        QVERIFY(pointAt(*back));
        QVERIFY(xdotool(clicks));
        QTRY_VERIFY2_WITH_TIMEOUT(
            frame(window) == normal,
            qPrintable(QStringLiteral("frame %1 after the second double-click on %2, %3 at first")
                           .arg(text(frame(window)), where, text(normal))),
            kClicksLandWithin);
        QVERIFY2(window,
                 qPrintable(QStringLiteral("the window closed on a double-click on ") + where));
        QTRY_COMPARE(stripGap(window), gap);
        QTRY_VERIFY_WITH_TIMEOUT(settled(window), kClicksLandWithin);
    }
    QString found;
    for (const double share : {0.04, 0.15, 0.3, 0.5, 0.7}) {
        const QPoint at = window->mapToGlobal(
            QPoint(int(window->width() * share), title->mapTo(window, title->rect().center()).y()));
        const QWidget *under = window->childAt(window->mapFromGlobal(at));
        found += QStringLiteral(" %1:%2").arg(
            under ? QString::fromLatin1(under->metaObject()->className()) : QStringLiteral("-"),
            under ? under->property("art").toString() : QString());
    }
    QVERIFY2(
        stripPoints >= 3,
        qPrintable(
            QStringLiteral("only %1 points of the strip are bare:%2").arg(stripPoints).arg(found)));
}

void tst_TitleDoubleClick::stripEdgeResizesOnADrag_data()
{
    QTest::addColumn<int>("step"); // pixels to the right, six times
    QTest::newRow("wider") << -10;
    // The window opens at about its least width: its edge stops there,
    // short of the pointer.
    QTest::newRow("narrower than it may be") << 10;
}

void tst_TitleDoubleClick::stripEdgeResizesOnADrag()
{
    QFETCH(int, step);
    // The strip's outermost pixel is still the window's edge: a drag from
    // there takes the left edge along and leaves the right one where it is.
    FramedWindow opened(chatWindow);
    QVERIFY(opened.a.started);
    // Held so that a window that closes itself under a click fails the row.
    const QPointer<QWidget> window = opened.window;
    const QPointer<QWidget> title = opened.title;
    QVERIFY(window);
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    window->move(free.center() - QPoint(window->width(), window->height()) / 2);
    QTRY_VERIFY(free.contains(frame(window)) && frame(window).left() > free.left() + 100);
    QTRY_VERIFY_WITH_TIMEOUT(settled(window), kClicksLandWithin);
    const QRect before = frame(window);
    QVERIFY(pointAt(window->mapToGlobal(QPoint(1, title->mapTo(window, QPoint()).y() + 6))));
    QStringList drag{QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 0; i < 6; ++i)
        drag << QStringLiteral("sleep") << QStringLiteral("0.05")
             << QStringLiteral("mousemove_relative") << QStringLiteral("--")
             << QString::number(step) << QStringLiteral("0");
    drag << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup")
         << QStringLiteral("1");
    ReleaseSeen release;
    QVERIFY(xdotool(drag));
    // Every move of the drag has been handled once its release has.
    QTRY_VERIFY(release.seen);
    const auto followed = [&] {
        const QRect now = frame(window);
        const bool left =
            step < 0 ? now.left() == before.left() + 6 * step
                     : now.left() >= before.left() && now.left() < before.left() + 6 * step;
        return left && now.right() == before.right();
    };
    QTRY_VERIFY2(followed(),
                 qPrintable(QStringLiteral("frame %1 after a drag by %2 px from the strip's "
                                           "left edge, %3 before")
                                .arg(text(frame(window)))
                                .arg(6 * step)
                                .arg(text(before))));
}

void tst_TitleDoubleClick::movesOnlyPastTheDragDistance_data()
{
    QTest::addColumn<Opener>("open");
    QTest::newRow("chat") << Opener(chatWindow);
    QTest::newRow("group chat") << Opener(groupChat);
}

void tst_TitleDoubleClick::movesOnlyPastTheDragDistance()
{
    QFETCH(Opener, open);
    FramedWindow opened(open);
    QVERIFY(opened.a.started);
    // Held so that a window that closes itself under a click fails the row.
    const QPointer<QWidget> window = opened.window;
    const QPointer<QWidget> title = opened.title;
    QVERIFY(window);
    // Away from the screen's edges, where the window manager would hold a
    // moved window back.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint middle = free.center() - QPoint(window->width(), window->height()) / 2;
    window->move(middle);
    QTRY_COMPARE(window->pos(), middle);
    QTRY_VERIFY_WITH_TIMEOUT(settled(window), kClicksLandWithin);
    const QPoint start = frame(window).topLeft();
    QVERIFY(pointAt(title));

    // A drag in steps, as a hand moves: the frame goes as far as the pointer.
    const QPoint step(12, 9);
    QStringList drag{QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 0; i < 4; ++i)
        drag << QStringLiteral("sleep") << QStringLiteral("0.05")
             << QStringLiteral("mousemove_relative") << QStringLiteral("--")
             << QString::number(step.x()) << QString::number(step.y());
    drag << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mouseup")
         << QStringLiteral("1");
    QVERIFY(xdotool(drag));
    const QPoint dragged = start + 4 * step;
    QTRY_VERIFY2(frame(window).topLeft() == dragged,
                 qPrintable(QStringLiteral("frame at %1 after a drag from %2 by %3")
                                .arg(text(frame(window).topLeft()), text(start), text(4 * step))));
    QTRY_VERIFY_WITH_TIMEOUT(settled(window), kClicksLandWithin);

    // A press that wanders less than the drag distance is a click: the window
    // stays where it is and the program sees the button go up.
    const int wander = qMax(1, (QApplication::startDragDistance() - 1) / 2);
    ReleaseSeen release;
    QVERIFY(
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                 QStringLiteral("0.05"), QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                 QString::number(wander), QString::number(wander), QStringLiteral("sleep"),
                 QStringLiteral("0.05"), QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTRY_VERIFY(release.seen || frame(window).topLeft() != dragged);
    QVERIFY2(frame(window).topLeft() == dragged,
             qPrintable(QStringLiteral("frame moved from %1 to %2 by a press that went %3 px")
                            .arg(text(dragged), text(frame(window).topLeft()))
                            .arg(wander)));
    QVERIFY2(window, "the window closed on a press on its title");
    window->close();
}

VELMORA_TEST(tst_TitleDoubleClick)
#include "tst_TitleDoubleClick.moc"
