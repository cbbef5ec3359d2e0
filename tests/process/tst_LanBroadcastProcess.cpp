#include "core/MessageRecord.h"
#include "core/PluginLink.h"
#include "platform/Cp1252.h"

#include "support/HeldNamespace.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"
#include "support/VelmoraProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

// Copies on a real local network: each in a network namespace of its own,
// joined by a veth pair, bound to its address on that network and
// broadcasting to 255.255.255.255, as an office runs them.
class tst_LanBroadcastProcess : public QObject
{
    Q_OBJECT
private slots:
    void copiesBoundToTheirAddressHearEachOthersBroadcasts();
};

namespace {

// The user list a copy gives its add-in, asked for from inside its namespace.
QString userListOf(const HeldNamespace &ns)
{
    const int fd = ns.socket(SOCK_STREAM);
    if (fd < 0)
        return {};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(PluginLink::kPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray got;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0) {
        MessageRecord ult;
        ult.f0 = QStringLiteral("ULT");
        const QByteArray request = Cp1252::fromUnicode(BuildMessage(ult));
        if (send(fd, request.constData(), size_t(request.size()), 0) == request.size()) {
            char buffer[4096];
            pollfd in{fd, POLLIN, 0};
            while (poll(&in, 1, 200) > 0) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                got.append(buffer, int(n));
            }
        }
    }
    close(fd);
    return Cp1252::toUnicode(got);
}

} // namespace

void tst_LanBroadcastProcess::copiesBoundToTheirAddressHearEachOthersBroadcasts()
{
    HeldNamespace a, b;
    if (!a.start() || !b.start())
        QSKIP("this machine does not let the test make network namespaces");
    const QString ends = QStringLiteral("vlm%1").arg(QCoreApplication::applicationPid() % 100000);
    if (!HeldNamespace::run(QStringLiteral("ip"), {"link", "add", ends + "a", "type", "veth",
                                                   "peer", "name", ends + "b"}))
        QSKIP("this machine does not let the test make a veth pair");
    QVERIFY(HeldNamespace::run(QStringLiteral("ip"),
                               {"link", "set", ends + "a", "netns", QString::number(a.pid())}));
    QVERIFY(HeldNamespace::run(QStringLiteral("ip"),
                               {"link", "set", ends + "b", "netns", QString::number(b.pid())}));
    const QList<std::tuple<const HeldNamespace *, QString, QString>> sides = {
        {&a, ends + "a", QStringLiteral("10.77.0.1")},
        {&b, ends + "b", QStringLiteral("10.77.0.2")}};
    for (const auto &[ns, link, address] : sides) {
        QVERIFY(ns->ip({"addr", "add", address + "/24", "broadcast", "+", "dev", link}));
        QVERIFY(ns->ip({"link", "set", link, "up"}));
        QVERIFY(ns->ip({"link", "set", "lo", "up"}));
    }

    // Each copy answers its add-in, which is how the test asks whom it knows.
    VelmoraProcess copyA(QStringLiteral("10.77.0.1"), QStringLiteral("255.255.255.255"));
    VelmoraProcess copyB(QStringLiteral("10.77.0.2"), QStringLiteral("255.255.255.255"));
    const QList<std::tuple<VelmoraProcess *, const HeldNamespace *, QString>> copies = {
        {&copyA, &a, QStringLiteral("HOSTA")}, {&copyB, &b, QStringLiteral("HOSTB")}};
    for (const auto &[copy, ns, host] : copies) {
        QDir().mkpath(QFileInfo(copy->settingsFile()).path());
        QFile ini(copy->settingsFile());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        QVERIFY(ini.write("[Options]\nPlugIn=1\nDisplayName=" + host.toLatin1() +
                          "\n[Settings]\nFirstRun=Ok\n") > 0);
        ini.close();
        QProcessEnvironment env = copy->process().processEnvironment();
        env.insert(QStringLiteral("VELMORA_HOSTNAME"), host);
        copy->process().setProcessEnvironment(env);
        copy->process().start(QStringLiteral("nsenter"),
                              {QStringLiteral("--net=") + ns->path(), QStringLiteral("--"),
                               VelmoraProcess::programPath(), QStringLiteral("/m")});
        QVERIFY(copy->process().waitForStarted(TestTime::program(5000)));
    }

    // Whichever started first hears the other's log-in broadcast and answers
    // it. Each question takes a new add-in connection; the link takes one at
    // a time, so a question may go unanswered and is asked again.
    const auto knows = [](const HeldNamespace &ns, QLatin1String entry) {
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            if (userListOf(ns).contains(entry))
                return true;
            QTest::qWait(100);
        }
        return false;
    };
    QVERIFY(knows(a, QLatin1String("|HOSTB|10.77.0.2|")));
    QVERIFY(knows(b, QLatin1String("|HOSTA|10.77.0.1|")));
}

VELMORA_TEST(tst_LanBroadcastProcess)
#include "tst_LanBroadcastProcess.moc"
