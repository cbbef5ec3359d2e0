// A file goes over loopback from one copy's send window, in a program of its
// own, to another copy's receive window, as between two users; the same bytes
// from a plain sender (sendfile) to a plain receiver (recv into a buffer, then
// write) are the reference, into the same folder, the pairs taken in turn.
// Second figure: the plain sender into the copy's receive path alone.
// Third: the offer, from the moment the sending copy is told to send (the
// user's Enter in the file dialog) until the receive window shows it.
// Prints the throughputs, the ratios, the CPU time of the thread that
// receives (the window's thread for the copy; when it is near the whole time,
// the receiver is what bounds the speed), and the receiving process's
// resident memory before and at its peak during each copy. All of it twice:
// at rest, and on a busy desk the benchmark makes itself (stress-ng on every
// processor, in a session of its own, ended by its pid).
// Usage: bench_transfer [MiB]   (default 1024, i.e. 1 GiB). The files go
// under the temporary folder ($TMPDIR, else /tmp): point it at the disk the
// users' files are on where /tmp is in memory.
#include "bench/BenchLoad.h"
#include "bench/BenchPlainTcp.h"
#include "bench/BenchTransferCopy.h"
#include "core/WindowRegistry.h"
#include "transfer/frmReceive.h"
#include "transfer/frmSend.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace {

const char *kSenderAddress = "127.0.0.2";
const char *kReceiverAddress = "127.0.0.3";
const char *kPlainServer = "127.0.0.4";
constexpr quint16 kPlainPort = 9001;
constexpr quint16 kTransferPort = 7001;
// What the plain receiver reads at once.
constexpr size_t kPlainBuffer = 1024 * 1024;

// Samples the resident memory while a copy runs.
struct MemoryWatch
{
    double before = residentMiB();
    double peak = before;
    QTimer timer;
    MemoryWatch()
    {
        QObject::connect(&timer, &QTimer::timeout,
                         [this] { peak = std::max(peak, residentMiB()); });
        timer.start(20);
    }
};

bool makeSource(const QString &path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qint64 i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) >> 3);
    for (qint64 left = bytes; left > 0; left -= block.size()) {
        if (f.write(block.constData(), std::min<qint64>(left, block.size())) < 0)
            return false;
    }
    return true;
}

// The machine's monotonic clock, the same in every process.
qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// CPU time of the calling thread, which receives in both ways, and how
// often it let its processor go: waiting for data (voluntary), or taken off
// it by the scheduler for another program (involuntary, a busy desk's cost).
struct ThreadUse
{
    double seconds = 0;
    long waits = 0;
    long preempted = 0;

    static ThreadUse now()
    {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return {double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                    double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
                u.ru_nvcsw, u.ru_nivcsw};
    }
    ThreadUse since(const ThreadUse &before) const
    {
        return {seconds - before.seconds, waits - before.waits, preempted - before.preempted};
    }
};

struct Result
{
    // When the receive window showed the offer (monotonic).
    qint64 offeredNs = 0;
    // From the sending copy's start of the send to the offer on screen.
    double offerMs = -1;
    double seconds = 0;
    ThreadUse cpu;
    double memBefore = 0;
    double memPeak = 0;
    bool ok = false;
};

// The plain sender: connects to `to`, speaks the sender's side of the
// dialogue when asked to, and hands the whole file to the kernel with
// sendfile. Runs on a thread of its own, as another program would.
bool plainSend(const char *to, quint16 port, const QString &path, qint64 bytes, bool dialogue)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in from = endpoint(kSenderAddress, 0);
    const sockaddr_in target = endpoint(to, port);
    bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof from) == 0 &&
              ::connect(fd, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 0;
    const QByteArray size = QByteArray::number(bytes);
    const QByteArray name = QFileInfo(path).fileName().toLatin1();
    if (ok && dialogue) {
        ok = readCode(fd) == "UDT" && sendAll(fd, "UDT^BENCH^BENCHPC^OTHERS^^MALE^") &&
             readCode(fd) == "ACT" &&
             sendAll(fd, "TRS^" + QByteArray(kSenderAddress) + "^1^" + size) &&
             readCode(fd) == "RQH" && sendAll(fd, "TBT^File^" + name + "^" + size) &&
             readCode(fd) == "RQD";
    }
    const int file = ok ? ::open(QFile::encodeName(path).constData(), O_RDONLY) : -1;
    off_t offset = 0;
    while (file >= 0 && offset < bytes) {
        if (::sendfile(fd, file, &offset, size_t(bytes - offset)) <= 0) {
            ok = false;
            break;
        }
    }
    if (file >= 0)
        ::close(file);
    if (ok && dialogue)
        ok = readCode(fd) == "CSE" && sendAll(fd, "QUT");
    ::close(fd);
    return ok;
}

// The reference: a plain receiver takes the sender's bytes with recv into one
// buffer and writes them out with write.
Result plainCopy(const QString &source, const QString &target, qint64 bytes)
{
    Result r;
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in at = endpoint(kPlainServer, kPlainPort);
    const int one = 1;
    ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(server, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0 ||
        ::listen(server, 1) != 0) {
        ::close(server);
        return r;
    }
    auto sent =
        std::async(std::launch::async, plainSend, kPlainServer, kPlainPort, source, bytes, false);
    MemoryWatch memory;
    const int fd = ::accept(server, nullptr, nullptr);
    QElapsedTimer clock;
    clock.start();
    const ThreadUse cpuBefore = ThreadUse::now();
    const int out =
        ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char> buffer(kPlainBuffer);
    qint64 received = 0;
    bool ok = fd >= 0 && out >= 0;
    while (ok && received < bytes) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        ok = n > 0 && ::write(out, buffer.data(), size_t(n)) == n;
        received += std::max<ssize_t>(n, 0);
    }
    ::close(out);
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.cpu = ThreadUse::now().since(cpuBefore);
    ::close(fd);
    ::close(server);
    memory.peak = std::max(memory.peak, residentMiB());
    r.memBefore = memory.before;
    r.memPeak = memory.peak;
    r.ok = sent.get() && ok && QFileInfo(target).size() == bytes;
    return r;
}

using Copy = BenchTransferCopy;

// Calls back when a receive window is shown.
class ShowWatch : public QObject
{
public:
    explicit ShowWatch(std::function<void(frmReceive *)> shown)
        : mShown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~ShowWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<frmReceive *>(watched))
                mShown(window);
        }
        return false;
    }

private:
    std::function<void(frmReceive *)> mShown;
};

// The same sender through the dialogue to the real receive path of a copy;
// the clock runs from the receiver's acceptance to the end of the transfer,
// the part that moves the bytes.
Result acceptAndTime(Copy &receiver, const QString &source, qint64 bytes,
                     const std::function<bool()> &sent)
{
    Result r;
    QEventLoop loop;
    QElapsedTimer clock;
    ThreadUse cpuBefore;
    std::unique_ptr<MemoryWatch> memory;
    // The offer is seen the moment its window shows, and accepted as the
    // user would, from the event loop.
    ShowWatch shown([&](frmReceive *window) {
        r.offeredNs = monotonicNs();
        QMetaObject::invokeMethod(
            window,
            [&, window] {
                if (window->cmdHide->text() != QLatin1String("&Accept"))
                    return;
                window->chkClose->setChecked(true);
                QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
                memory = std::make_unique<MemoryWatch>();
                clock.start();
                cpuBefore = ThreadUse::now();
                window->cmdHide->click();
            },
            Qt::QueuedConnection);
    });
    loop.exec();
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.cpu = ThreadUse::now().since(cpuBefore);
    if (memory) {
        r.memBefore = memory->before;
        r.memPeak = memory->peak;
    }
    const QString target =
        frmReceive::ReceivedFolder(*receiver.ctx) + QLatin1Char('/') + QFileInfo(source).fileName();
    r.ok = sent() && QFileInfo(target).size() == bytes;
    QFile::remove(target);
    return r;
}

// The plain sender into the copy's receive path.
Result itemTransfer(Copy &receiver, const QString &source, qint64 bytes)
{
    auto sent = std::async(std::launch::async, plainSend, kReceiverAddress, kTransferPort, source,
                           bytes, true);
    return acceptAndTime(receiver, source, bytes, [&] { return sent.get(); });
}

// The sending copy, run as a program of its own (this one, with --send): it
// sends the file through its send window to the receiving copy and ends when
// the window has gone.
int runSendingCopy(const QString &path)
{
    BenchTransferCopy sender(kSenderAddress);
    if (!sender.started)
        return 2;
    const QFileInfo info(path);
    const qint64 enteredNs = monotonicNs();
    WindowRegistry::ShowSendWindow(
        *sender.ctx, QStringLiteral("BENCH"), QString::fromLatin1(kReceiverAddress),
        QStringLiteral("File^") + info.fileName() + QLatin1Char('^') + info.path(),
        QStringLiteral("File"));
    frmSend *window = nullptr;
    for (const QPointer<QWidget> &w : sender.ctx->PopWindows.values()) {
        if (auto *send = qobject_cast<frmSend *>(w.data()))
            window = send;
    }
    if (!window)
        return 3;
    // When the user's Enter sent it: the benchmark reads it from here.
    std::printf("enter %lld\n", static_cast<long long>(enteredNs));
    std::fflush(stdout);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    // The "QUT" on its way out, before the program ends.
    QTimer closed;
    QObject::connect(&closed, &QTimer::timeout, [&] {
        if (sender.ctx->lifetime().findChildren<QTcpSocket *>().isEmpty())
            loop.quit();
    });
    closed.start(10);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return 0;
}

// The copy's own sender into the copy's receive path; the clock runs from the
// receiver's acceptance to the end of the transfer.
Result copyToCopy(Copy &receiver, const QString &source, qint64 bytes)
{
    QProcess sender;
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sender.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--send"), source});
    Result r = acceptAndTime(receiver, source, bytes, [] { return true; });
    r.ok = r.ok && sender.waitForFinished(60000) && sender.exitCode() == 0;
    const QByteArray said = sender.readAllStandardOutput();
    const qsizetype at = said.indexOf("enter ");
    if (at >= 0 && r.offeredNs > 0)
        r.offerMs = (r.offeredNs - said.mid(at + 6).trimmed().toLongLong()) / 1e6;
    return r;
}

void print(const char *what, const Result &r, qint64 bytes)
{
    std::printf("%-14s %s %8.1f MB/s  (%.2f s, receiver CPU %.2f s, %ld waits, %ld times "
                "preempted)  memory %.1f MiB before, %.1f MiB at peak",
                what, r.ok ? "ok    " : "FAILED", bytes / 1e6 / r.seconds, r.seconds, r.cpu.seconds,
                r.cpu.waits, r.cpu.preempted, r.memBefore, r.memPeak);
    if (r.offerMs >= 0)
        std::printf("  offer on screen %.0f ms after Enter", r.offerMs);
    std::printf("\n");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// kRuns pairs of each way, at rest or under load, and their figures.
void rounds(Copy &receiver, const QString &source, const QString &folder, qint64 bytes,
            const BenchLoad *load)
{
    const double loadBefore = BenchLoad::average();
    std::printf("-- %s\n",
                load ? qPrintable(QStringLiteral("busy desk: ") + load->how()) : "at rest");
    // Each way in turn, so a warm page cache or a busy moment of the machine
    // favours none.
    // A gigabyte crosses loopback in a third of a second, where a moment's
    // scheduling weighs: nine pairs keep one such moment out of the median.
    constexpr int kRuns = 9;
    Result plain[kRuns];
    Result copies[kRuns];
    Result item[kRuns];
    const QString plainTarget = folder + QStringLiteral("/plain.bin");
    // One round of each first, not counted: the source in the page cache and
    // the receiver's folder warm for all.
    plainCopy(source, plainTarget, bytes);
    QFile::remove(plainTarget);
    copyToCopy(receiver, source, bytes);
    itemTransfer(receiver, source, bytes);
    for (int run = 0; run < kRuns; ++run) {
        plain[run] = plainCopy(source, plainTarget, bytes);
        QFile::remove(plainTarget);
        copies[run] = copyToCopy(receiver, source, bytes);
        item[run] = itemTransfer(receiver, source, bytes);
        print("plain pair", plain[run], bytes);
        print("copy to copy", copies[run], bytes);
        print("receiver only", item[run], bytes);
    }
    // The ratio of each pair, taken back to back under much the same load,
    // and the median of those: a moment the machine happened to favour one
    // side counts no more than another.
    std::vector<double> copyRatios;
    std::vector<double> itemRatios;
    std::vector<double> plainTimes;
    std::vector<double> copyTimes;
    std::vector<double> itemTimes;
    bool ok = true;
    for (int run = 0; run < kRuns; ++run) {
        copyRatios.push_back(copies[run].seconds / plain[run].seconds);
        itemRatios.push_back(plain[run].seconds / item[run].seconds);
        plainTimes.push_back(plain[run].seconds);
        copyTimes.push_back(copies[run].seconds);
        itemTimes.push_back(item[run].seconds);
        ok = ok && plain[run].ok && copies[run].ok && item[run].ok;
    }
    const auto [copyLow, copyHigh] = std::minmax_element(copyRatios.begin(), copyRatios.end());
    const auto [itemLow, itemHigh] = std::minmax_element(itemRatios.begin(), itemRatios.end());
    const double copyRatio = median(copyRatios);
    const double itemRatio = median(itemRatios);
    std::vector<double> offers;
    for (const Result &r : copies) {
        if (r.offerMs >= 0)
            offers.push_back(r.offerMs);
    }
    const double loadAfter = BenchLoad::average();
    std::printf("load %.1f before, %.1f after (1-minute average, %d processors)\n", loadBefore,
                loadAfter, QThread::idealThreadCount());
    const char *when = load ? "busy" : "rest";
    std::printf("median: plain pair %.1f MB/s, copy to copy %.1f MB/s, receiver only %.1f MB/s%s\n",
                bytes / 1e6 / median(plainTimes), bytes / 1e6 / median(copyTimes),
                bytes / 1e6 / median(itemTimes), ok ? "" : " (some runs FAILED)");
    // Where the receiver's time goes: on a processor (nearly all of it in the
    // system's copying), waiting for the sender's bytes, or waiting for a
    // processor the scheduler gave another program.
    const auto where = [](const Result *runs) {
        std::vector<double> onCpu;
        std::vector<double> waits;
        std::vector<double> preempted;
        for (int run = 0; run < kRuns; ++run) {
            onCpu.push_back(runs[run].cpu.seconds / runs[run].seconds);
            waits.push_back(double(runs[run].cpu.waits));
            preempted.push_back(double(runs[run].cpu.preempted));
        }
        return QStringLiteral("%1 % on a processor, %2 waits for data, %3 times preempted")
            .arg(100 * median(onCpu), 0, 'f', 0)
            .arg(median(waits), 0, 'f', 0)
            .arg(median(preempted), 0, 'f', 0);
    };
    std::printf("receiver's time, medians: plain pair %s; copy to copy %s\n",
                qPrintable(where(plain)), qPrintable(where(copies)));
    std::printf("copy to copy (%s): data phase median time %.2f of the plain pair's whole "
                "time (range %.2f-%.2f, %d pairs) [goal <= 1.10 of the plain pair: %s]\n",
                when, copyRatio, *copyLow, *copyHigh, kRuns,
                ok && copyRatio <= 1.10 ? "met" : "NOT met");
    if (!offers.empty()) {
        const auto [offerLow, offerHigh] = std::minmax_element(offers.begin(), offers.end());
        // Only the quiet machine has a goal: a busy one adds its own waits.
        std::printf("offer on the peer's screen (%s): median %.0f ms after Enter (range %.0f-%.0f)",
                    when, median(offers), *offerLow, *offerHigh);
        if (!load)
            std::printf(" [goal <= 150 ms: %s]", median(offers) <= 150 ? "met" : "NOT met");
        std::printf("\n");
    }
    std::printf("receiver only (%s): median speed %.2f of the plain receiver's (range %.2f-%.2f) "
                "[goal >= 0.90 of the plain receiver: %s]\n",
                when, itemRatio, *itemLow, *itemHigh, ok && itemRatio >= 0.90 ? "met" : "NOT met");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--send") == 0)
        return runSendingCopy(QString::fromLocal8Bit(argv[2]));
    const qint64 mebibytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    const qint64 bytes = mebibytes * 1024 * 1024;

    Copy receiver(kReceiverAddress);
    if (!receiver.started) {
        std::printf("cannot start the copy on %s\n", kReceiverAddress);
        return 1;
    }
    QTemporaryDir sending;
    const QString source = sending.filePath(QStringLiteral("payload.bin"));
    if (!makeSource(source, bytes)) {
        std::printf("cannot write %lld bytes to %s\n", bytes, qPrintable(source));
        return 1;
    }
    const QString folder = frmReceive::ReceivedFolder(*receiver.ctx);
    QDir().mkpath(folder);
    std::printf("%lld bytes over loopback into %s: a plain sendfile sender to a plain recv+write "
                "receiver; a copy's send window to a copy's receive window; the plain sender to "
                "the copy's receive path\n",
                bytes, qPrintable(folder));

    // At rest, then on a busy desk.
    rounds(receiver, source, folder, bytes, nullptr);
    {
        BenchLoad load;
        rounds(receiver, source, folder, bytes, &load);
    }
    return 0;
}
