#include "chat/ChatTestCopy.h"
#include "core/UdpTransport.h"

#include "support/TestRegistry.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <thread>

// The exit comes right behind a message: what the reader took in before it
// reaches the window and the day log all the same.
class tst_ExitHandover : public QObject
{
    Q_OBJECT
private slots:
    void messageRightBeforeTheExitIsKept_data();
    void messageRightBeforeTheExitIsKept();
};

namespace {

const QString kBob = QStringLiteral("BOB@PC1");

// Waits, without letting the event loop run, until the reader has taken
// count more datagrams off the socket.
bool readerTook(const UdpTransport &transport, quint64 count)
{
    const QDeadlineTimer deadline(5000);
    while (transport.arrivals() < count && !deadline.hasExpired())
        std::this_thread::yield();
    return transport.arrivals() >= count;
}

} // namespace

void tst_ExitHandover::messageRightBeforeTheExitIsKept_data()
{
    QTest::addColumn<bool>("windowOpen");
    QTest::addColumn<int>("messages");
    // The first record of the chat opens the window: one message in three pieces.
    QTest::newRow("first message opens the window") << false << 1;
    // Short messages right behind others, to a window already open.
    QTest::newRow("messages to an open window") << true << 5;
}

void tst_ExitHandover::messageRightBeforeTheExitIsKept()
{
    QFETCH(bool, windowOpen);
    QFETCH(int, messages);
    ChatTestCopy alice(2, QStringLiteral("alice"), QStringLiteral("Alice"));
    QVERIFY(alice.started);
    UserOptForm(alice.ctx()).ChkGenOpt[3].Value = 1;
    BobPeer bob;
    QVERIFY(bob.logIn(alice));
    if (windowOpen) {
        bob.chat(alice, QStringLiteral("{\\rtf1 hello\\par}"));
        QTRY_VERIFY(alice.window(kBob));
    }

    const UdpTransport &transport = *alice.ctx().startForm->wnsTransfer();
    const quint64 before = transport.arrivals();
    for (int m = 0; m < messages; ++m) {
        if (messages == 1) {
            bob.chat(alice, QStringLiteral("{\\rtf1 first piece "), false);
            bob.chat(alice, QStringLiteral("second piece "), false);
            bob.chat(alice, QStringLiteral("last piece\\par}"));
        } else {
            bob.chat(alice, QStringLiteral("{\\rtf1 line %1\\par}").arg(m));
        }
    }
    QVERIFY(readerTook(transport, before + (messages == 1 ? 3 : messages)));
    // SIGTERM runs this same order.
    alice.ctx().startForm->Form_Unload();

    QStringList expected;
    if (messages == 1)
        expected << QStringLiteral("first piece second piece last piece");
    for (int m = 0; m < messages && messages > 1; ++m)
        expected << QStringLiteral("line %1").arg(m);
    for (const QString &text : expected)
        QTRY_VERIFY2(alice.logText().contains(text), qPrintable(alice.logText()));
}

VELMORA_TEST(tst_ExitHandover)
#include "tst_ExitHandover.moc"
