// A peer floods a chat window. First with ordinary messages: what one more message
// costs as the conversation grows (the time per append should stay flat). Then
// with picture bombs, messages of many large, different pictures: what each costs
// in time and memory (both should stay bounded).
// Then a flood past the window's bound, as it comes over the network: 2,000
// messages of about 400 characters with an emoticon each, sent faster than
// any window shows them, into a conversation that already holds all it keeps,
// with the day log on as it is by default; beside the same flood into a plain
// QTextEdit window behind a plain UDP socket, rounds in turn. First at rest,
// then under a load the bench makes itself (stress-ng on every core, started
// and ended by its pid). Figures: messages shown a second, the longest the
// window's thread did not come round to a timer (a pause), beside an idle
// thread's at the same moments (what the machine alone makes a window wait),
// and the CPU time of all of the program's threads in each round, the copy's
// day-log writer included until the log is written, less the flooding peer;
// the goal compares the two programs' whole CPU.
// Last, one unbroken word of 16384 letters in a new chat window and in a new
// offline-message viewer: the time until it is shown (goal < 1 s each).
// Usage: bench_chat_flood [messages] [bombs] [flood rounds]
#include "bench/BenchCopy.h"
#include "bench/BenchFigures.h"
#include "bench/BenchLoad.h"
#include "bench/BenchPeerSocket.h"
#include "chat/ChatSubsystem.h"
#include "chat/frmChat.h"
#include "chat/frmChatOffline.h"
#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/ProgramStart.h"
#include "core/WindowRegistry.h"
#include "core/clsUser.h"
#include "core/frmStart.h"
#include "platform/Cp1252.h"
#include "platform/EmoticonTable.h"
#include "platform/FileWriteQueue.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

const char *kOwnAddress = "127.0.0.2";
const char *kPeerAddress = "127.0.0.5";
const char *kBomberAddress = "127.0.0.6";

QString message(int i)
{
    return QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red0\\green0\\blue255;}"
                          "\\f0\\fs20\\cf1 Message %1: the quick brown fox jumps over the lazy "
                          "dog, and then does it again :-) for good measure.\\par}")
        .arg(i);
}

// 61 different 2048 x 2048 pictures in one message (the reader keeps its first MiB).
QString pictureBomb(int bomb)
{
    QString rtf = QStringLiteral("{\\rtf1 ");
    for (int i = 0; i < 61; ++i) {
        QImage image(2048, 2048, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((bomb * 61 + i) % 360, 200, 100 + bomb % 100));
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        rtf += QStringLiteral("{\\pict\\pngblip ") + QString::fromLatin1(png.data().toHex()) +
               QLatin1Char('}');
    }
    return rtf + QStringLiteral(" boom\\par}");
}

constexpr double kLongWordGoalMs = 1000;

QString longWord()
{
    QString word;
    for (int i = 0; i < 16384; ++i)
        word += QChar(u'a' + i % 26);
    return QStringLiteral("{\\rtf1\\f0\\fs20 ") + word + QStringLiteral("\\par}");
}

void printLongWord(const char *window, double ms)
{
    std::printf("one word of 16384 letters in a new %s (load %.1f): shown in %.1f ms [goal < %.0f "
                "ms: %s]\n",
                window, BenchLoad::average(), ms, kLongWordGoalMs,
                ms < kLongWordGoalMs ? "met" : "NOT met");
}

const char *kFloodAddress = "127.0.0.8";
const char *kPlainAddress = "127.0.0.3";
constexpr int kFloodMessages = 2000;
// Far faster than a window shows them: the records wait for the window.
constexpr double kFloodRate = 20000;
constexpr double kGoalFloodRatio = 0.9;
constexpr int kFloodLogging = 3; // the options' check box that logs conversations

// About 400 characters with an emoticon; i numbers the message.
QString floodText(int i)
{
    return QStringLiteral("Message %1: the figures for the quarter are in the shared folder, "
                          "with the notes from the meeting on Tuesday and the list of what "
                          "each department still owes :-) Please read them before the call, "
                          "mark what you disagree with, and send me your corrections by the end "
                          "of the day so that the summary can go out tomorrow morning to "
                          "everyone on the distribution list, with the attachments.")
        .arg(i);
}

QByteArray floodRecord(const QString &text, bool rich)
{
    MessageRecord r;
    r.f0 = QStringLiteral("CHT");
    r.f1 = rich ? QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs20 ") + text +
                      QStringLiteral("\\par}")
                : text;
    r.f2 = QString::fromLatin1(kFloodAddress);
    r.f3 = QStringLiteral("PC8");
    r.f4 = QStringLiteral("Flood");
    r.f5 = QStringLiteral("0");
    r.f6 = QStringLiteral("end");
    r.f7 = QStringLiteral("FLOOD");
    r.f8 = QStringLiteral("SALES");
    return Cp1252::fromUnicode(BuildMessage(r));
}

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Sends the records to the window at `to` at the flood's rate, from the
// flooding peer's address, on a thread of its own as another machine would;
// its CPU time goes to senderCpuS.
std::thread sendFlood(std::vector<QByteArray> records, const char *to, double &senderCpuS)
{
    return std::thread([records = std::move(records), to, &senderCpuS] {
        const int fd = openPeer(QString::fromLatin1(kFloodAddress));
        const sockaddr_in target = endpoint(QString::fromLatin1(to));
        QElapsedTimer clock;
        clock.start();
        for (size_t sent = 0; sent < records.size();) {
            const size_t due =
                std::min(records.size(), size_t(clock.nsecsElapsed() / (1e9 / kFloodRate)) + 1);
            for (; sent < due; ++sent) {
                while (sendto(fd, records[sent].constData(), size_t(records[sent].size()), 0,
                              reinterpret_cast<const sockaddr *>(&target), sizeof target) < 0 &&
                       errno == EAGAIN)
                    std::this_thread::yield();
            }
            std::this_thread::yield();
        }
        close(fd);
        senderCpuS = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    });
}

struct FloodRound
{
    double perSecond = 0;
    double stallMs = 0;
    // An idle thread's longest pause at the same time: what the machine alone
    // made a window wait.
    double idleMs = 0;
    double threadCpuS = 0;  // the window's thread
    double processCpuS = 0; // all of the program's threads, less the flooding peer
    bool whole = false;
};

// Turns the event loop for a while: what the last round left (the plain
// window's layout, a repaint) is done before the next starts.
void settle(int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds) {
        QEventLoop turn;
        QTimer::singleShot(5, &turn, &QEventLoop::quit);
        turn.exec();
    }
}

// Runs the event loop from the flood's start until shown() says the last
// message is in, or a minute has gone; then until written() says what the
// flood left for the disk is written (the copy's CPU time counts it too).
using Watch = std::function<QMetaObject::Connection(std::function<void()>)>;

FloodRound runFlood(
    std::vector<QByteArray> records, const char *to, const std::function<bool()> &shown,
    const Watch &watch, const std::function<bool()> &written = [] { return true; })
{
    settle(500);
    FloodRound round;
    QEventLoop loop;
    QElapsedTimer clock;
    const QMetaObject::Connection check = watch([&] {
        if (shown())
            loop.quit();
    });
    double senderCpuS = 0;
    std::optional<IdlePauseWatch> idle(std::in_place);
    const double threadBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    std::optional<PauseWatch> stalls(std::in_place);
    clock.start();
    std::thread sender = sendFlood(std::move(records), to, senderCpuS);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 ns = clock.nsecsElapsed();
    round.stallMs = stalls->longestMs();
    round.idleMs = idle->longestMs();
    stalls.reset();
    round.threadCpuS = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadBefore;
    sender.join();
    QObject::disconnect(check);
    round.whole = shown();
    QElapsedTimer waited;
    waited.start();
    while (!written() && waited.elapsed() < 60000)
        settle(5);
    idle.reset();
    // The idle thread's share is next to nothing: 200 turns a second.
    round.processCpuS = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore - senderCpuS;
    round.perSecond = kFloodMessages / (ns / 1e9);
    return round;
}

// The reference: a plain QTextEdit behind a plain UDP socket shows each
// message with its header, its text and the emoticon's picture.
struct PlainChatWindow
{
    QTextEdit edit;
    QUdpSocket socket;
    QImage smile = EmoticonTable::picture(0);
    int shown = 0;

    bool open()
    {
        if (!socket.bind(QHostAddress(QString::fromLatin1(kPlainAddress)), UdpTransport::kPort))
            return false;
        const int room = 32 * 1024 * 1024;
        setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room);
        edit.setReadOnly(true);
        edit.resize(480, 360);
        edit.show();
        edit.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("smile")),
                                     smile);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] { read(); });
        return true;
    }

    void read()
    {
        while (socket.hasPendingDatagrams()) {
            const QByteArray datagram = socket.receiveDatagram().data();
            const QString text = Cp1252::toUnicode(datagram.split(char(0x81)).value(1));
            QTextCursor end(edit.document());
            end.movePosition(QTextCursor::End);
            QTextCharFormat header;
            header.setFontWeight(QFont::Bold);
            end.insertText(QStringLiteral("Flood says"), header);
            end.insertBlock();
            const qsizetype smiley = text.indexOf(QStringLiteral(":-)"));
            end.insertText(text.left(smiley), QTextCharFormat());
            QTextImageFormat picture;
            picture.setName(QStringLiteral("smile"));
            end.insertImage(picture);
            end.insertText(text.mid(smiley + 3));
            end.insertBlock();
            edit.ensureCursorVisible();
            ++shown;
        }
        // The batch is in: the round looks whether it was the last.
        emit edit.textChanged();
    }
};

constexpr double kGoalPauseMs = 50;
constexpr double kGoalCpuRatio = 1.1;

// The same floods, at rest or under a load, into the chat window and the
// plain window in turn.
class FloodBench
{
public:
    FloodBench(AppContext &ctx, frmChat &window, PlainChatWindow &plain)
        : mCtx(ctx)
        , mWindow(window)
        , mPlain(plain)
    {}

    // The first fills the window to its bound.
    void fill() { flood(); }

    void rounds(int count, const char *condition)
    {
        std::vector<double> ratios, copyRates, plainRates, copyStalls, plainStalls, idleStalls;
        std::vector<double> cpuRatios, copyCpu, plainCpu, threadCpu, plainThreadCpu;
        bool whole = true;
        for (int round = 1; round <= count; ++round) {
            const auto [copy, reference] = flood();
            whole = whole && copy.whole && reference.whole;
            std::printf("flood round %d %s: chat window %.0f messages/s (longest pause %.0f ms, "
                        "an idle thread's %.0f ms; CPU %.2f s, its window's thread %.2f s), "
                        "plain window %.0f messages/s (%.0f ms; %.2f s, %.2f s)%s\n",
                        round, condition, copy.perSecond, copy.stallMs, copy.idleMs,
                        copy.processCpuS, copy.threadCpuS, reference.perSecond, reference.stallMs,
                        reference.processCpuS, reference.threadCpuS,
                        copy.whole && reference.whole ? "" : " (NOT all shown)");
            std::fflush(stdout);
            ratios.push_back(copy.perSecond / reference.perSecond);
            copyRates.push_back(copy.perSecond);
            plainRates.push_back(reference.perSecond);
            copyStalls.push_back(copy.stallMs);
            plainStalls.push_back(reference.stallMs);
            idleStalls.push_back(copy.idleMs);
            cpuRatios.push_back(copy.processCpuS / reference.processCpuS);
            copyCpu.push_back(copy.processCpuS);
            plainCpu.push_back(reference.processCpuS);
            threadCpu.push_back(copy.threadCpuS);
            plainThreadCpu.push_back(reference.threadCpuS);
        }
        if (ratios.empty())
            return;
        const double ratio = medianOf(ratios);
        const double pause = maxOf(copyStalls);
        const double cpuRatio = medianOf(cpuRatios);
        std::printf("flood of %d past the bound, log on, %s (%zu rounds): chat window %.0f "
                    "messages/s, plain window %.0f, ratio %.2f (%.2f-%.2f) [goal >= %.1f of the "
                    "plain window: %s]\n",
                    kFloodMessages, condition, ratios.size(), medianOf(copyRates),
                    medianOf(plainRates), ratio, minOf(ratios), maxOf(ratios), kGoalFloodRatio,
                    whole && ratio >= kGoalFloodRatio ? "met" : "NOT met");
        std::printf("flood of %d, log on, %s: longest pause of the window's thread %.0f ms "
                    "(rounds %.0f-%.0f, median %.0f; an idle thread's at the same time %.0f-%.0f; "
                    "plain window %.0f) [goal <= %.0f ms: %s]\n",
                    kFloodMessages, condition, pause, minOf(copyStalls), pause,
                    medianOf(copyStalls), minOf(idleStalls), maxOf(idleStalls),
                    medianOf(plainStalls), kGoalPauseMs,
                    whole && pause <= kGoalPauseMs ? "met" : "NOT met");
        std::printf("flood of %d, log on, %s: CPU of the whole copy, its log writer included, "
                    "%.2f s, of the plain window's program %.2f s, ratio %.2f (%.2f-%.2f) [goal "
                    "<= %.1f of the plain window: %s]; the windows' threads alone %.2f and "
                    "%.2f s\n",
                    kFloodMessages, condition, medianOf(copyCpu), medianOf(plainCpu), cpuRatio,
                    minOf(cpuRatios), maxOf(cpuRatios), kGoalCpuRatio,
                    whole && cpuRatio <= kGoalCpuRatio ? "met" : "NOT met", medianOf(threadCpu),
                    medianOf(plainThreadCpu));
        std::fflush(stdout);
    }

private:
    std::pair<FloodRound, FloodRound> flood()
    {
        std::vector<QByteArray> rich, bare;
        for (int i = 0; i < kFloodMessages; ++i, ++mNext) {
            rich.push_back(floodRecord(floodText(mNext), true));
            bare.push_back(floodRecord(floodText(mNext), false));
        }
        const QString last = QStringLiteral("Message %1:").arg(mNext - 1);
        QTextDocument &doc = *mWindow.rtfMesreceive->document();
        // The window's last message is a few paragraphs from its end.
        auto copyShown = [&] {
            QTextBlock b = doc.lastBlock();
            for (int i = 0; i < 4 && b.isValid(); ++i, b = b.previous()) {
                if (b.text().startsWith(last))
                    return true;
            }
            return false;
        };
        const FloodRound copy = runFlood(
            std::move(rich), "127.0.0.2", copyShown,
            [&](std::function<void()> f) {
                return QObject::connect(&doc, &QTextDocument::contentsChanged, f);
            },
            [&] { return mCtx.fileWrites().idle(); });
        mPlain.edit.clear();
        mPlain.shown = 0;
        const FloodRound reference = runFlood(
            std::move(bare), kPlainAddress, [&] { return mPlain.shown >= kFloodMessages; },
            [&](std::function<void()> f) {
                return QObject::connect(&mPlain.edit, &QTextEdit::textChanged, f);
            });
        return {copy, reference};
    }

    AppContext &mCtx;
    frmChat &mWindow;
    PlainChatWindow &mPlain;
    int mNext = 1;
};

void floodPastTheBound(AppContext &ctx, frmChat &window, int rounds)
{
    PlainChatWindow plain;
    if (!plain.open()) {
        std::printf("cannot bind the plain window's socket\n");
        return;
    }
    FloodBench bench(ctx, window, plain);
    bench.fill();
    bench.rounds(rounds, QStringLiteral("at rest (load %1)")
                             .arg(BenchLoad::average(), 0, 'f', 1)
                             .toLatin1()
                             .constData());
    const BenchLoad load;
    if (!load.running()) {
        std::printf("flood under load: no load started [goal < %.0f ms: NOT met]\n", kGoalPauseMs);
        return;
    }
    // The load reaches its level before the rounds start.
    settle(3000);
    bench.rounds(rounds, QStringLiteral("under %1 (load %2)")
                             .arg(load.how())
                             .arg(BenchLoad::average(), 0, 'f', 1)
                             .toLatin1()
                             .constData());
}

frmChat *openWindow(AppContext &ctx, const QString &user, const QString &host, const char *ip)
{
    WindowRegistry::OpenChatWindow(ctx, user, host, QString::fromLatin1(ip));
    return qobject_cast<frmChat *>(
        WindowRegistry::Find(ctx.ChatWindows, user + QLatin1Char('@') + host));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int bombs = argc > 2 ? std::atoi(argv[2]) : 6;
    const int floodRounds = argc > 3 ? std::atoi(argv[3]) : 5;

    QTemporaryDir root;
    const std::unique_ptr<AppContext> copy = makeBenchCopy(root.path(), kOwnAddress);
    AppContext &ctx = *copy;
    ChatSubsystem chat(ctx);
    ctx.setWindowFactory(&chat);
    if (!ModCommon::Main(ctx)) {
        std::printf("cannot start a copy on %s\n", kOwnAddress);
        return 1;
    }
    frmChat *w = openWindow(ctx, QStringLiteral("PEER"), QStringLiteral("PC5"), kPeerAddress);
    frmChat *bombed =
        openWindow(ctx, QStringLiteral("BOMBER"), QStringLiteral("PC6"), kBomberAddress);
    if (!w || !bombed) {
        std::printf("no chat window\n");
        return 1;
    }

    // The mean cost of the appends in each tenth of the run.
    const int slice = qMax(1, n / 10);
    QElapsedTimer clock;
    qint64 sliceNs = 0;
    qint64 worstNs = 0;
    for (int i = 1; i <= n; ++i) {
        w->mMsgData = message(i);
        clock.start();
        w->SetChatMsg();
        QApplication::sendPostedEvents();
        const qint64 ns = clock.nsecsElapsed();
        sliceNs += ns;
        worstNs = qMax(worstNs, ns);
        if (i % slice == 0) {
            std::printf("messages %6d: %.3f ms per append (worst %.3f ms), %d paragraphs, "
                        "%.0f MiB resident\n",
                        i, sliceNs / 1e6 / slice, worstNs / 1e6,
                        w->rtfMesreceive->document()->blockCount(), residentMiB());
            sliceNs = 0;
            worstNs = 0;
        }
    }

    for (int i = 1; i <= bombs; ++i) {
        bombed->mMsgData = pictureBomb(i);
        const qsizetype bytes = bombed->mMsgData.size();
        const double before = residentMiB();
        clock.start();
        bombed->SetChatMsg();
        QApplication::sendPostedEvents();
        std::printf("picture bomb %d (%lld KiB of RTF): %.0f ms, %+.0f MiB resident (%.0f MiB)\n",
                    i, static_cast<long long>(bytes / 1024), clock.nsecsElapsed() / 1e6,
                    residentMiB() - before, residentMiB());
    }

    {
        // A known peer whose conversation is logged.
        auto flooder = std::make_shared<clsUser>();
        flooder->HostIp = QString::fromLatin1(kFloodAddress);
        flooder->setUsername(QStringLiteral("FLOOD"));
        flooder->setHostname(QStringLiteral("PC8"));
        flooder->setNickName(QStringLiteral("Flood"));
        flooder->Active = true;
        ctx.Users.add(flooder->HostIp, flooder);
        UserOptForm(ctx).ChkGenOpt[kFloodLogging].Value = 1;
        frmChat *flooded =
            openWindow(ctx, QStringLiteral("FLOOD"), QStringLiteral("PC8"), kFloodAddress);
        if (flooded)
            floodPastTheBound(ctx, *flooded, floodRounds);
    }

    frmChat *worded = openWindow(ctx, QStringLiteral("WORDY"), QStringLiteral("PC7"), "127.0.0.7");
    if (worded) {
        worded->mMsgData = longWord();
        clock.start();
        worded->SetChatMsg();
        QApplication::sendPostedEvents();
        // Laid out to the end, and painted, as the user sees it.
        worded->rtfMesreceive->document()->size();
        worded->grab();
        printLongWord("chat window", clock.nsecsElapsed() / 1e6);
    }
    auto *offline = new frmChatOffline(ctx);
    offline->mUser = QStringLiteral("WORDY");
    offline->mHost = QStringLiteral("PC7");
    offline->mMsgData = longWord();
    clock.start();
    offline->SetChatMsg(QStringLiteral("Wordy"));
    QApplication::sendPostedEvents();
    offline->rtfMesshow->document()->size();
    offline->grab();
    printLongWord("offline-message viewer", clock.nsecsElapsed() / 1e6);
    delete offline;

    ctx.startForm->Form_Unload();
    return 0;
}
