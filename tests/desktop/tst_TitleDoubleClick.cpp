#include "core/WindowRegistry.h"
#include "groupchat/frmGroupChat.h"
#include "platform/DesignFont.h"

#include "chat/ChatTestCopy.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QProcess>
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
    QTest::newRow("chat") << Opener(chatWindow);
    QTest::newRow("group chat") << Opener(groupChat);
}

void tst_TitleDoubleClick::maximises()
{
    QFETCH(Opener, open);
    ChatTestCopy a(2, "alice", "Alice");
    QVERIFY(a.started);
    BobPeer bob;
    const auto [window, title] = open(a, bob);
    QVERIFY(window && title);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(window->frameGeometry() != window->geometry() ||
                window->windowFlags().testFlag(Qt::FramelessWindowHint));
    const QSize normal = window->size();
    const QPoint at = title->mapToGlobal(title->rect().center());
    QVERIFY(
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
    QTRY_COMPARE(QCursor::pos(), at);
    // A person's double-click: each press held a little, the clicks close
    // together, the pointer still.
    const QStringList press{QStringLiteral("mousedown"), QStringLiteral("1"),
                            QStringLiteral("sleep"),     QStringLiteral("0.12"),
                            QStringLiteral("mouseup"),   QStringLiteral("1")};
    QVERIFY(xdotool(press + QStringList{QStringLiteral("sleep"), QStringLiteral("0.08")} + press));
    QTRY_VERIFY2(window->width() > normal.width() + 100 && window->height() > normal.height() + 100,
                 qPrintable(QStringLiteral("%1x%2 after the double-click, %3x%4 before")
                                .arg(window->width())
                                .arg(window->height())
                                .arg(normal.width())
                                .arg(normal.height())));
    window->close();
}

VELMORA_TEST(tst_TitleDoubleClick)
#include "tst_TitleDoubleClick.moc"
