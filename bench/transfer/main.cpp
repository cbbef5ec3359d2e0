// A file goes from one copy to another over loopback through the item
// transfer, and the same bytes through a plain socket pair of our own with no
// dialogue at all, in the same run. Prints both throughputs, their ratio, and
// the process's resident memory before and at its peak during each copy.
// Usage: bench_transfer [megabytes]   (default 1000, i.e. 1 GB)
#include "bench/BenchTransferCopy.h"
#include "core/WindowRegistry.h"
#include "transfer/frmReceive.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

const char *kSenderAddress = "127.0.0.2";
const char *kReceiverAddress = "127.0.0.3";
const char *kPlainServer = "127.0.0.4";
const char *kPlainClient = "127.0.0.5";
constexpr quint16 kPlainPort = 9001;
constexpr qint64 kPlainChunk = 64 * 1024;
constexpr qint64 kPlainHighWater = 256 * 1024;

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

struct Result
{
    double seconds = 0;
    double memBefore = 0;
    double memPeak = 0;
    bool ok = false;
};

// The plain copy: the file read in chunks as the socket drains, written out
// on the other side as it arrives.
Result plainCopy(const QString &source, const QString &target, qint64 bytes)
{
    Result r;
    QTcpServer server;
    if (!server.listen(QHostAddress(QString::fromLatin1(kPlainServer)), kPlainPort))
        return r;
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return r;
    QTcpSocket client;
    QTcpSocket *accepted = nullptr;
    qint64 received = 0;
    QEventLoop loop;
    MemoryWatch memory;
    QElapsedTimer clock;

    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        accepted = server.nextPendingConnection();
        accepted->setReadBufferSize(1024 * 1024);
        QObject::connect(accepted, &QTcpSocket::readyRead, [&] {
            const QByteArray data = accepted->readAll();
            out.write(data);
            received += data.size();
            if (received >= bytes)
                loop.quit();
        });
    });
    auto pump = [&] {
        while (!in.atEnd() && client.bytesToWrite() < kPlainHighWater)
            client.write(in.read(kPlainChunk));
    };
    QObject::connect(&client, &QTcpSocket::connected, [&] {
        clock.start();
        pump();
    });
    QObject::connect(&client, &QTcpSocket::bytesWritten, pump);
    client.bind(QHostAddress(QString::fromLatin1(kPlainClient)));
    client.connectToHost(QHostAddress(QString::fromLatin1(kPlainServer)), kPlainPort);
    loop.exec();
    out.close();
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.memBefore = memory.before;
    r.memPeak = memory.peak;
    r.ok = QFileInfo(target).size() == bytes;
    return r;
}

using Copy = BenchTransferCopy;

// The item transfer between two copies; the clock runs from the receiver's
// acceptance to the end of the transfer, the part that moves the bytes.
Result itemTransfer(Copy &sender, Copy &receiver, const QString &source, qint64 bytes)
{
    Result r;
    QEventLoop loop;
    QElapsedTimer clock;
    QString received;
    std::unique_ptr<MemoryWatch> memory;
    QTimer offers;
    QObject::connect(&offers, &QTimer::timeout, [&] {
        for (const QPointer<QWidget> &w : receiver.ctx->PopWindows.values()) {
            auto *window = qobject_cast<frmReceive *>(w.data());
            if (!window || window->cmdHide->text() != QLatin1String("&Accept"))
                continue;
            offers.stop();
            window->chkClose->setChecked(true);
            QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
            memory = std::make_unique<MemoryWatch>();
            clock.start();
            window->cmdHide->click();
            return;
        }
    });
    offers.start(1);
    const QFileInfo info(source);
    WindowRegistry::ShowSendWindow(
        *sender.ctx, QStringLiteral("BENCH"), QString::fromLatin1(kReceiverAddress),
        QStringLiteral("File^") + info.fileName() + QLatin1Char('^') + info.path(),
        QStringLiteral("File"));
    loop.exec();
    r.seconds = clock.nsecsElapsed() / 1e9;
    if (memory) {
        r.memBefore = memory->before;
        r.memPeak = memory->peak;
    }
    const QString target =
        frmReceive::ReceivedFolder(*receiver.ctx) + QLatin1Char('/') + info.fileName();
    r.ok = QFileInfo(target).size() == bytes;
    QFile::remove(target);
    return r;
}

void print(const char *what, const Result &r, qint64 bytes)
{
    std::printf("%-14s %s %8.1f MB/s  (%.2f s)  memory %.1f MiB before, %.1f MiB at peak\n", what,
                r.ok ? "ok    " : "FAILED", bytes / 1e6 / r.seconds, r.seconds, r.memBefore,
                r.memPeak);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 1000;
    const qint64 bytes = megabytes * 1000 * 1000;

    Copy sender(kSenderAddress);
    Copy receiver(kReceiverAddress);
    if (!sender.started || !receiver.started) {
        std::printf("cannot start the copies on %s and %s\n", kSenderAddress, kReceiverAddress);
        return 1;
    }
    const QString source = sender.root.filePath(QStringLiteral("payload.bin"));
    if (!makeSource(source, bytes)) {
        std::printf("cannot write %lld bytes to %s\n", bytes, qPrintable(source));
        return 1;
    }
    std::printf("%lld bytes over loopback, both ends in this process\n", bytes);

    // Each way three times, alternating, so a warm page cache or a busy
    // moment of the machine favours neither.
    constexpr int kRuns = 3;
    Result plain[kRuns];
    Result item[kRuns];
    const QString plainTarget = receiver.root.filePath(QStringLiteral("plain.bin"));
    for (int run = 0; run < kRuns; ++run) {
        plain[run] = plainCopy(source, plainTarget, bytes);
        QFile::remove(plainTarget);
        item[run] = itemTransfer(sender, receiver, source, bytes);
        print("plain copy", plain[run], bytes);
        print("item transfer", item[run], bytes);
    }
    double plainBest = plain[0].seconds;
    double itemBest = item[0].seconds;
    for (int run = 1; run < kRuns; ++run) {
        plainBest = std::min(plainBest, plain[run].seconds);
        itemBest = std::min(itemBest, item[run].seconds);
    }
    const double ratio = plainBest / itemBest;
    std::printf(
        "best: plain %.1f MB/s, item transfer %.1f MB/s, ratio %.1f %% [goal >= 80 %%: %s]\n",
        bytes / 1e6 / plainBest, bytes / 1e6 / itemBest, 100.0 * ratio,
        ratio >= 0.80 ? "met" : "NOT met");
    return 0;
}
