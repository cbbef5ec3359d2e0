#include "core/WindowRegistry.h"
#include "groupchat/frmGroupChat.h"
#include "platform/DesignFont.h"

#include "chat/ChatTestCopy.h"
#include "support/TestRegistry.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>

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
};

namespace {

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
    // Two clicks 80 ms apart, quick ones and ones held a little, the pointer
    // still.
    const QStringList quick{QStringLiteral("click"), QStringLiteral("--repeat"),
                            QStringLiteral("2"),     QStringLiteral("--delay"),
                            QStringLiteral("80"),    QStringLiteral("1")};
    const QStringList press{QStringLiteral("mousedown"), QStringLiteral("1"),
                            QStringLiteral("sleep"),     QStringLiteral("0.12"),
                            QStringLiteral("mouseup"),   QStringLiteral("1")};
    const QStringList held =
        press + QStringList{QStringLiteral("sleep"), QStringLiteral("0.08")} + press;
    QTest::newRow("chat, quick") << Opener(chatWindow) << quick;
    QTest::newRow("chat, held") << Opener(chatWindow) << held;
    QTest::newRow("group chat, quick") << Opener(groupChat) << quick;
    QTest::newRow("group chat, held") << Opener(groupChat) << held;
}

void tst_TitleDoubleClick::maximises()
{
    QFETCH(Opener, open);
    QFETCH(QStringList, clicks);
    ChatTestCopy a(2, "alice", "Alice");
    QVERIFY(a.started);
    BobPeer bob;
    const auto [window, title] = open(a, bob);
    QVERIFY(window && title);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(window->frameGeometry() != window->geometry() ||
                window->windowFlags().testFlag(Qt::FramelessWindowHint));
    const QRect normal = window->frameGeometry();
    const QPoint at = title->mapToGlobal(title->rect().center());
    QVERIFY(
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
    QTRY_COMPARE(QCursor::pos(), at);
    // A person's double-click, through the X server in real time. A window
    // manager that took the pointer at the first press would hold it through
    // the second.
    QVERIFY(xdotool(clicks));
    // Maximised, as the frame on the desktop shows it: nearly the whole free
    // screen, and all of it on the screen.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const auto maximised = [&] {
        const QRect frame = window->frameGeometry();
        return free.contains(frame) && frame.width() * 10 >= free.width() * 9 &&
               frame.height() * 10 >= free.height() * 8;
    };
    QTRY_VERIFY2(maximised(),
                 qPrintable(QStringLiteral("frame %1 after the double-click, %2 "
                                           "before, on %3")
                                .arg(text(window->frameGeometry()), text(normal), text(free))));
    window->close();
}

VELMORA_TEST(tst_TitleDoubleClick)
#include "tst_TitleDoubleClick.moc"
