#include "ProcessPeer.h"

#include "core/MessageRecord.h"
#include "core/PluginLink.h"
#include "platform/Cp1252.h"

#include "support/RecordSink.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/VelmoraProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// What a local process or a peer can make the real program hold on its
// links. Each row states its bound, plays the attack from plain sockets, and
// the program must answer a known user's ping within a second afterwards.
class tst_LinkBoundsProcess : public QObject
{
    Q_OBJECT
private slots:
    void linkStaysBoundedAndCopyAnswers_data();
    void linkStaysBoundedAndCopyAnswers();
};

namespace {

enum class Attack {
    AddinThatNeverReads,
};

const QString kCopy = TestNetwork::address(51);
const QString kKnown = TestNetwork::address(52);

using ProcessPeer::residentKb;

MessageRecord userRecord(const QString &command, const QString &ip, const QString &user)
{
    MessageRecord r;
    r.f0 = command;
    r.f1 = QStringLiteral("PEER");
    r.f2 = ip;
    r.f3 = user;
    r.f4 = QStringLiteral("Display name of %1").arg(user);
    r.f5 = QStringLiteral("SALES");
    return r;
}

bool answersWithin(RecordSink &peer, const QString &ip, int ms)
{
    peer.received.clear();
    MessageRecord ping;
    ping.f0 = QStringLiteral("PNG");
    ping.f2 = ip;
    peer.sendRecord(ping, QHostAddress(kCopy));
    return peer.waitForCommand(QStringLiteral("POG"), ms) >= 0;
}

// Sends one datagram from a plain socket bound to address; false when the
// address cannot be taken.
bool sendFrom(const QString &address, const QByteArray &datagram)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address.toLatin1().constData(), &local.sin_addr);
    sockaddr_in to = local;
    to.sin_port = htons(7000);
    inet_pton(AF_INET, kCopy.toLatin1().constData(), &to.sin_addr);
    const bool ok = fd >= 0 &&
                    bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0 &&
                    sendto(fd, datagram.constData(), size_t(datagram.size()), 0,
                           reinterpret_cast<const sockaddr *>(&to), sizeof to) == datagram.size();
    if (fd >= 0)
        close(fd);
    return ok;
}

} // namespace

void tst_LinkBoundsProcess::linkStaysBoundedAndCopyAnswers_data()
{
    QTest::addColumn<Attack>("attack");
    // Bound: what waits to be written to the add-in stays under
    // PluginLink::kMaxUnwritten; past it the link is closed.
    QTest::newRow("an add-in that asks for the user list and never reads")
        << Attack::AddinThatNeverReads;
}

void tst_LinkBoundsProcess::linkStaysBoundedAndCopyAnswers()
{
    QFETCH(Attack, attack);
    RecordSink known{QHostAddress(kKnown)};
    QVERIFY(known.isBound());
    VelmoraProcess copy(kCopy, kKnown);
    QDir().mkpath(QFileInfo(copy.settingsFile()).path());
    QFile ini(copy.settingsFile());
    QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write("[Options]\nPlugIn=1\nGenOptUser=0\n") > 0);
    ini.close();
    QVERIFY(copy.start({QStringLiteral("/m")}));
    QVERIFY(known.waitForCommand(QStringLiteral("LGN"), 10000) >= 0);
    known.sendRecord(userRecord(QStringLiteral("USR"), kKnown, QStringLiteral("PEERUSER")),
                     QHostAddress(kCopy));
    QVERIFY(answersWithin(known, kKnown, 5000));
    const qint64 pid = copy.process().processId();
    const qint64 rssBefore = residentKb(pid);

    switch (attack) {
    case Attack::AddinThatNeverReads: {
        // An office of 1500 users makes each answer large.
        for (int i = 0; i < 1500; ++i) {
            const QString ip = QStringLiteral("127.52.%1.%2").arg(i / 250).arg(i % 250 + 2);
            const MessageRecord r =
                userRecord(QStringLiteral("USR"), ip, QStringLiteral("U%1").arg(i));
            QVERIFY(sendFrom(ip, Cp1252::fromUnicode(BuildMessage(r))));
        }
        QVERIFY(answersWithin(known, kKnown, 5000));
        // The add-in: a plain socket that never reads and keeps little room
        // for what is sent to it.
        const int addin = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        setsockopt(addin, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(PluginLink::kPort);
        inet_pton(AF_INET, kCopy.toLatin1().constData(), &to.sin_addr);
        QVERIFY(::connect(addin, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0);
        MessageRecord ult;
        ult.f0 = QStringLiteral("ULT");
        const QByteArray request = Cp1252::fromUnicode(BuildMessage(ult));
        bool closed = false;
        for (int i = 0; i < 2000 && !closed; ++i) {
            closed = send(addin, request.constData(), size_t(request.size()), MSG_NOSIGNAL) < 0;
            // One request per read of the copy, as a slow add-in sends them;
            // the wait ends at once when the copy cuts the link.
            pollfd cut{addin, POLLRDHUP, 0};
            closed = closed || (poll(&cut, 1, 10) > 0 && (cut.revents & (POLLHUP | POLLERR)));
        }
        close(addin);
        QVERIFY2(closed, "the copy kept the link of an add-in that reads nothing");
        const qint64 grown = residentKb(pid) - rssBefore;
        QVERIFY2(grown < 64 * 1024, qPrintable(QStringLiteral("%1 kB").arg(grown)));
        break;
    }
    }
    QVERIFY2(answersWithin(known, kKnown, 1000), "no answer to a known user's ping within 1 s");
}

VELMORA_TEST(tst_LinkBoundsProcess)
#include "tst_LinkBoundsProcess.moc"
