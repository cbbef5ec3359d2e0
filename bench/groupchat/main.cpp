// One member sends a message of 16384 characters to a group chat of 20 other
// members, each a running copy in this process on its own loopback address.
// Prints the time until every member's window shows it, the time the same
// datagrams take from a plain QUdpSocket to 20 plain receivers, and the ratio.
// Each round sends it twice: as ordinary words and as one unbroken word.
// Usage: bench_groupchat [rounds]
#include "bench/BenchCopy.h"
#include "bench/BenchLoad.h"
#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/ProgramStart.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "groupchat/GroupChatSubsystem.h"
#include "groupchat/GroupRecords.h"
#include "groupchat/frmGroupChat.h"
#include "platform/Cp1252.h"
#include "platform/richtext/RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

// Twenty members, each message 16384 characters long, waits bounded at 30 s, and a goal of half a
// second.
constexpr int kMembers = 20;
constexpr int kLength = 16384;
constexpr int kWaitMs = 30000;
constexpr double kGoalMs = 500;

QString address(int host)
{
    return QStringLiteral("127.0.0.%1").arg(host);
}

// Runs the event loop until done() holds or the time is up.
bool waitFor(const std::function<bool()> &done, int ms = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > ms)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return done();
}

// Each copy has its own temporary root and binds to its own loopback address. Its broadcast
// targets are itself plus the given hosts.
struct Copy
{
    QTemporaryDir root;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<GroupChatSubsystem> groups;
    bool started = false;

    Copy(int host, const QList<int> &others)
    {
        NetworkEndpoints ep;
        ep.bindAddress = QHostAddress(address(host));
        ep.broadcastTargets = {ep.bindAddress};
        for (int h : others)
            ep.broadcastTargets << QHostAddress(address(h));
        ctx = std::make_unique<AppContext>(
            AppPaths::underRoot(root.path()),
            Identity{QStringLiteral("member%1").arg(host), QStringLiteral("PC%1").arg(host)}, ep);
        ctx->CreateUserOpt = frmUserOpt::Create;
        groups = std::make_unique<GroupChatSubsystem>(*ctx);
        ctx->setWindowFactory(groups.get());
        started = ModCommon::Main(*ctx);
    }
    // Unloads the start form only when ModCommon::Main succeeded.
    ~Copy()
    {
        if (started)
            ctx->startForm->Form_Unload();
        groups.reset();
        ctx->setWindowFactory(nullptr);
    }
};

// The same datagrams, from one plain socket to plain receivers.
double plainSeconds(const QList<QByteArray> &datagrams, int base)
{
    QList<QUdpSocket *> receivers;
    for (int i = 0; i < kMembers; ++i) {
        auto *s = new QUdpSocket;
        s->bind(QHostAddress(address(base + i)), 7000);
        receivers << s;
    }
    QUdpSocket sender;
    sender.bind(QHostAddress(address(base + kMembers)), 0);
    qsizetype expected = 0;
    qsizetype got = 0;
    for (QUdpSocket *s : receivers) {
        QObject::connect(s, &QUdpSocket::readyRead, s, [s, &got] {
            while (s->hasPendingDatagrams()) {
                s->receiveDatagram();
                ++got;
            }
        });
    }
    QElapsedTimer clock;
    clock.start();
    // The datagrams are ordered piece by piece, with one copy per member inside each piece. Index
    // p*kMembers+i therefore goes to member i.
    const qsizetype perMember = datagrams.size() / kMembers;
    for (qsizetype p = 0; p < perMember; ++p) {
        for (int i = 0; i < kMembers; ++i) {
            sender.writeDatagram(datagrams.at(p * kMembers + i), QHostAddress(address(base + i)),
                                 7000);
            ++expected;
        }
    }
    // If a datagram is lost, got never reaches expected, and the figure becomes the 30 s bound.
    waitFor([&] { return got >= expected; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    qDeleteAll(receivers);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // At least one round is run, even for a zero or unreadable argument.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QList<int> memberHosts;
    for (int i = 0; i < kMembers; ++i)
        memberHosts << 3 + i;
    Copy sender(2, memberHosts);
    std::vector<std::unique_ptr<Copy>> members;
    for (int h : memberHosts)
        members.push_back(std::make_unique<Copy>(h, QList<int>{2}));
    if (!sender.started) {
        std::printf("cannot start the copies on 127.0.0.2-%d\n", 2 + kMembers);
        return 1;
    }
    // Waits until the sender's Users holds 21 entries, one more than the number of members.
    if (!waitFor([&] { return sender.ctx->Users.count() == kMembers + 1; })) {
        std::printf("the members did not all log in\n");
        return 1;
    }

    auto *window = dynamic_cast<frmGroupChat *>(sender.ctx->windows().OpenGroupChat(QString()));
    for (int h : memberHosts)
        window->InviteUser(address(h));
    // Finds a member's window by the sender's group key. It is null until that member has joined.
    auto memberWindow = [&](int i) {
        return qobject_cast<frmGroupChat *>(
            WindowRegistry::Find(members.at(i)->ctx->GroupChats, window->mGroupkey));
    };
    if (!waitFor([&] {
            for (int i = 0; i < kMembers; ++i) {
                if (!memberWindow(i))
                    return false;
            }
            return true;
        })) {
        std::printf("the members did not all join\n");
        return 1;
    }

    QString word, words;
    // Both texts are 16384 characters long. In words, every seventh character (i mod 7 = 6) is a
    // space, so it begins "abcdef hijklm". The string word has no spaces.
    for (int i = 0; i < kLength; ++i) {
        word += QChar(u'a' + i % 26);
        words += i % 7 == 6 ? QChar(u' ') : QChar(u'a' + i % 26);
    }
    const std::pair<const char *, QString> texts[] = {{"words", words}, {"one word", word}};
    for (int round = 1; round <= rounds; ++round) {
        for (const auto &[kind, text] : texts) {
            // Clearing each receive box first lets the character count reflect only this message.
            for (int i = 0; i < kMembers; ++i)
                memberWindow(i)->rtfMesreceive->clear();
            QElapsedTimer clock;
            clock.start();
            window->rtfmesSend->setText(text);
            window->cmdSend_Click();
            const bool shown = waitFor([&] {
                for (int i = 0; i < kMembers; ++i) {
                    // A member counts as shown once its box holds at least kLength characters.
                    if (memberWindow(i)->rtfMesreceive->document()->characterCount() < kLength)
                        return false;
                }
                return true;
            });
            const double groupSeconds = clock.nsecsElapsed() / 1e9;

            // What the sender put on the wire for this message, once per member.
            RichTextBox scratch;
            // Rebuilds what the sender sent: the text's RTF is split by GroupRecords::Pieces, each
            // piece becomes a GCT record, and the last piece is flagged "end". Each record is
            // added once for every member.
            scratch.setText(text);
            QList<QByteArray> datagrams;
            const QStringList pieces = GroupRecords::Pieces(scratch.TextRTF());
            for (qsizetype p = 0; p < pieces.size(); ++p) {
                MessageRecord r;
                r.f0 = QStringLiteral("GCT");
                r.f1 = pieces.at(p);
                r.f6 = p == pieces.size() - 1 ? QStringLiteral("end") : QString();
                for (int i = 0; i < kMembers; ++i)
                    datagrams << Cp1252::fromUnicode(BuildMessage(r));
            }
            const double plain = plainSeconds(datagrams, 100);
            // The ratio is the group time divided by the plain socket time for the same number of
            // datagrams.
            std::printf("round %d, %s (load %.1f): %s to %d members in %.1f ms [goal < %.0f ms: "
                        "%s]; the same %lld datagrams from a plain QUdpSocket in %.2f ms; ratio "
                        "%.0f\n",
                        round, kind, BenchLoad::average(), shown ? "shown" : "NOT shown", kMembers,
                        groupSeconds * 1e3, kGoalMs,
                        shown && groupSeconds * 1e3 < kGoalMs ? "met" : "NOT met",
                        static_cast<long long>(datagrams.size()), plain * 1e3,
                        groupSeconds / plain);
            std::fflush(stdout);
        }
    }
    return 0;
}
