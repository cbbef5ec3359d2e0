#include "core/UdpTransport.h"
#include "core/UdpTransportOutbound.h"

#include "support/HeldNamespace.h"
#include "support/TestRegistry.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A burst of our own datagrams larger than the socket's send buffer, on a
// real interface whose queue drains slowly: the datagrams wait in the
// interface's queue, so the socket's buffer is full long before they are on
// the wire. Loopback never holds a datagram, so it cannot show this. Nothing
// waits for the network: what finds no room is kept and goes out later, in
// order.
class tst_UdpSendRoom : public QObject
{
    Q_OBJECT
private slots:
    void burstLargerThanTheBufferArrivesWhole();
};

namespace {

// This thread in a network namespace of its own for as long as the object
// lives; everything the test sets up goes with it.
class OwnNetwork
{
public:
    OwnNetwork()
        : mHome(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC))
    {
        mEntered = mHome >= 0 && unshare(CLONE_NEWNET) == 0;
    }
    ~OwnNetwork()
    {
        if (mEntered && setns(mHome, CLONE_NEWNET) != 0)
            qFatal("cannot return to the test's network namespace");
        if (mHome >= 0)
            close(mHome);
    }
    bool entered() const { return mEntered; }

private:
    int mHome;
    bool mEntered = false;
};

// A UDP socket bound to address and port inside ns; -1 when refused.
int bindIn(const HeldNamespace &ns, const char *address, quint16 port)
{
    const int fd = ns.socket(SOCK_DGRAM);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    inet_pton(AF_INET, address, &at.sin_addr);
    const int room = 32 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// UDP's SndbufErrors in this thread's namespace: the sends the kernel turned
// away for want of room.
long sendBufferErrors()
{
    QFile snmp(QStringLiteral("/proc/thread-self/net/snmp"));
    if (!snmp.open(QIODevice::ReadOnly))
        return -1;
    QList<QByteArray> heads, values;
    for (const QByteArray &line : snmp.readAll().split('\n')) {
        if (line.startsWith("Udp: "))
            (heads.isEmpty() ? heads : values) = line.simplified().split(' ');
    }
    const qsizetype at = heads.indexOf("SndbufErrors");
    return at < 0 ? -1 : values.value(at).toLong();
}

} // namespace

void tst_UdpSendRoom::burstLargerThanTheBufferArrivesWhole()
{
    OwnNetwork own;
    if (!own.entered())
        QSKIP("this machine does not let the test make a network namespace");
    HeldNamespace far;
    if (!far.start())
        QSKIP("this machine does not let the test make a second network namespace");
    const auto run = &HeldNamespace::run;
    if (!run(QStringLiteral("ip"), {"link", "add", "near", "type", "veth", "peer", "name", "far",
                                    "netns", QString::number(far.pid())}))
        QSKIP("this machine does not let the test make a veth pair");
    QVERIFY(run(QStringLiteral("ip"), {"addr", "add", "10.78.0.1/24", "dev", "near"}));
    QVERIFY(run(QStringLiteral("ip"), {"link", "set", "near", "up"}));
    QVERIFY(far.ip({"addr", "add", "10.78.0.2/24", "dev", "far"}));
    QVERIFY(far.ip({"link", "set", "far", "up"}));
    // One megabyte a second, and room in the queue for ten seconds of it.
    if (!run(QStringLiteral("tc"), {"qdisc", "add", "dev", "near", "root", "tbf", "rate", "8mbit",
                                    "burst", "16kb", "latency", "10s"}))
        QSKIP("this machine does not let the test slow an interface down");

    const int receiver = bindIn(far, "10.78.0.2", UdpTransport::kPort);
    QVERIFY(receiver >= 0);
    std::atomic<int> arrived{0};
    std::atomic<int> outOfOrder{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        char buffer[2048];
        while (!stop) {
            pollfd in{receiver, POLLIN, 0};
            const ssize_t got = poll(&in, 1, 50) > 0 ? recv(receiver, buffer, sizeof buffer, 0) : 0;
            if (got <= 0)
                continue;
            const QByteArray datagram(buffer, int(got));
            if (!datagram.startsWith("QUT") && datagram.split('.').first().toInt() != arrived)
                ++outOfOrder;
            ++arrived;
        }
    });

    UdpTransport transport;
    QVERIFY(transport.bind(QHostAddress(QStringLiteral("10.78.0.1"))));
    const long refusedBefore = sendBufferErrors();
    // About 2.4 MB of datagrams under the interface's size: twice what the
    // socket's buffer holds.
    constexpr int kDatagrams = 2000;
    int failed = 0;
    for (int i = 0; i < kDatagrams; ++i) {
        QByteArray datagram = QByteArray::number(i);
        datagram.resize(1200, '.');
        if (!transport.send(datagram, QHostAddress(QStringLiteral("10.78.0.2"))))
            ++failed;
    }
    const long refused = sendBufferErrors() - refusedBefore;
    // The sends did not wait for the network: what found no room is kept
    // and goes out as room comes.
    const qsizetype keptAtOnce = transport.sendsWaiting();
    QTRY_COMPARE_WITH_TIMEOUT(arrived.load(), kDatagrams - failed, 20000);

    QVERIFY2(refused > 0, "the burst never filled the socket's buffer; the test shows nothing");
    QVERIFY(keptAtOnce > 0);
    QCOMPARE(failed, 0);
    QCOMPARE(transport.sendDropped(), quint64(0));
    QCOMPARE(arrived.load(), kDatagrams);
    QCOMPARE(outOfOrder.load(), 0);
    QCOMPARE(transport.sendsWaiting(), 0);

    // The same datagram to many (the exit's log-outs), more than the buffer
    // holds: what the socket had no room for goes out later all the same.
    QByteArray logOut("QUT");
    logOut.resize(1200, '.');
    transport.sendToEach(logOut, QStringList(kDatagrams, QStringLiteral("10.78.0.2")));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.load(), 2 * kDatagrams, 20000);
    QCOMPARE(transport.sendDropped(), quint64(0));
    QCOMPARE(transport.sendsWaiting(), 0);
    stop = true;
    reader.join();

    // What is kept is bounded: past the bound a datagram is dropped and
    // counted, the window told once for the spell, and the rest still
    // arrive in order.
    const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    UdpOutbound small(32 * 1024);
    QSignalSpy told(&small, &UdpOutbound::droppedSpell);
    small.attach(sender);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(UdpTransport::kPort);
    inet_pton(AF_INET, "10.78.0.2", &to.sin_addr);
    arrived = 0;
    stop = false;
    std::thread again([&] {
        char buffer[2048];
        while (!stop) {
            pollfd in{receiver, POLLIN, 0};
            const ssize_t got = poll(&in, 1, 50) > 0 ? recv(receiver, buffer, sizeof buffer, 0) : 0;
            if (got > 0 && QByteArray(buffer, int(got)).split('.').first().toInt() < arrived)
                ++outOfOrder;
            if (got > 0)
                arrived = QByteArray(buffer, int(got)).split('.').first().toInt() + 1;
        }
    });
    int refusedSmall = 0;
    for (int i = 0; i < kDatagrams; ++i) {
        QByteArray datagram = QByteArray::number(i);
        datagram.resize(1200, '.');
        refusedSmall += small.send(datagram, to) ? 0 : 1;
    }
    QVERIFY(refusedSmall > 0);
    QCOMPARE(small.dropped(), quint64(refusedSmall));
    QCOMPARE(told.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(small.waiting(), 0, 20000);
    stop = true;
    again.join();
    QCOMPARE(outOfOrder.load(), 0);
    small.attach(-1);
    close(sender);
    close(receiver);
}

VELMORA_TEST(tst_UdpSendRoom)
#include "tst_UdpSendRoom.moc"
