/*
 * Times a baseline receiver. plainItemsRun listens on port 9002 at `at` and runs receive on its
 * own thread through std::async. It then drives an AddInSender in a Qt event loop until the
 * sender's callback or kWaitMs ends it. The receiver accepts one connection and speaks first with
 * ACT. It checks the transfer request and each header against what AddInSender computes for the
 * same items, and stores each item with storeDurably before its CSE, so the sender's time includes
 * making it durable.
 */
#include "bench/pim_import/PlainItemReceiver.h"

#include "bench/BenchPlainTcp.h"
#include "bench/pim_import/AddInSender.h"
#include "platform/pim/StagedFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QTimer>
#include <QUuid>

#include <future>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint16 kPort = 9002;
constexpr int kWaitMs = 120000;

// Each record under a hidden name of its own beside the name it is to take,
// made durable, then renamed: what the copy does with a card.
bool storeDurably(int folder, const QString &folderPath, const QByteArray &item)
{
    // Records of an item are joined by 0x81.
    const QByteArrayList records = item.split('\x81');
    // Up to kSyncedOneByOneUpTo records are each synced as written; more get a single syncfs for
    // the lot.
    const bool eachSynced = records.size() <= StagedFiles::kSyncedOneByOneUpTo;
    QList<QPair<QByteArray, QByteArray>> staged;
    bool ok = true;
    for (const QByteArray &record : records) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QByteArray hidden =
            QFile::encodeName(folderPath + QStringLiteral("/.") + id + QStringLiteral(".vcf.part"));
        const QByteArray name =
            QFile::encodeName(folderPath + QLatin1Char('/') + id + QStringLiteral(".vcf"));
        // O_EXCL makes the open fail rather than reuse an existing hidden name.
        const int fd = ::open(hidden.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        // ok only accumulates failures, so the loop keeps going and every record opened is still
        // staged and renamed.
        ok = ::write(fd, record.constData(), size_t(record.size())) == record.size() &&
             (!eachSynced || ::fdatasync(fd) == 0) && ok;
        ok = ::close(fd) == 0 && ok;
        staged.append({hidden, name});
    }
    if (!eachSynced)
        ok = ::syncfs(folder) == 0 && ok;
    // Renaming only after the sync means a visible .vcf name appears only for content already on
    // disk.
    for (const auto &[hidden, name] : std::as_const(staged))
        ok = ::rename(hidden.constData(), name.constData()) == 0 && ok;
    // The folder's own fsync makes the renames durable.
    return ::fsync(folder) == 0 && ok;
}

// The receiver's side, after the connection is accepted.
bool answer(int fd, const QString &folderPath, const QByteArray &transferRequest,
            const QByteArrayList &items)
{
    const int folder =
        ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The chain stops at the first failed step, and then no item is read.
    bool ok = folder >= 0 && sendAll(fd, "ACT") &&
              readExact(fd, transferRequest.size()) == transferRequest && sendAll(fd, "RQH");
    for (qsizetype i = 0; ok && i < items.size(); ++i) {
        const QByteArray header = AddInSender::headerOf(items[i]);
        ok = readExact(fd, header.size()) == header && sendAll(fd, "RQD") &&
             storeDurably(folder, folderPath, readExact(fd, items[i].size())) && sendAll(fd, "CSE");
    }
    if (folder >= 0)
        ::close(folder);
    return ok;
}

bool receive(int server, const QString &folder, const QByteArray &transferRequest,
             const QByteArrayList &items)
{
    pollfd waiting{server, POLLIN, 0};
    // Waits up to kWaitMs (120 s) for the sender to connect.
    if (::poll(&waiting, 1, kWaitMs) != 1)
        return false;
    const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    // Bounds each blocking receive on the connection to 120 s, so a silent sender cannot hold the
    // thread forever.
    const timeval limit{kWaitMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const bool ok = answer(fd, folder, transferRequest, items);
    ::close(fd);
    return ok;
}

} // namespace

double plainItemsRun(const char *sendFrom, const char *at, const QString &folder,
                     const QByteArrayList &items)
{
    if (!QDir().mkpath(folder))
        return -1;
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = endpoint(at, kPort);
    const int one = 1;
    ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (server < 0 ||
        ::bind(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(server, 1) != 0) {
        if (server >= 0)
            ::close(server);
        return -1;
    }
    const QHostAddress from(QString::fromLatin1(sendFrom));
    // The receiver blocks, so it needs its own thread for the event loop below to run the sender.
    auto received = std::async(std::launch::async, receive, server, folder,
                               AddInSender::transferRequestOf(from, items), items);
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    AddInSender sender(from, QHostAddress(QString::fromLatin1(at)), kPort, items,
                       [&] { loop.quit(); });
    // Ends the loop even if the sender never reaches its last CSE.
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    const double ms = clock.nsecsElapsed() / 1e6;
    // get() waits for the receiver thread; both sides must have finished the whole dialogue.
    const bool ok = received.get() && sender.done();
    ::close(server);
    return ok ? ms : -1;
}
