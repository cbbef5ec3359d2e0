#include "TransferTestCopy.h"

#include "transfer/FileSender.h"

#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

// Where a cancel leaves the file's bytes on the wire. The receiver knows a
// cancel from the file's own bytes only where a block of 4000 bytes ends and
// more than a code's length of the file is still due: a cancel in the last
// whole block of a file of 4000·k + 3 bytes must carry the file to its end,
// or the receiver takes "BRK" for its last three bytes and keeps a file that
// looks whole.
class tst_FileSenderCancel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cancelEndsWhereTheReceiverCanTellIt_data();
    void cancelEndsWhereTheReceiverCanTellIt();

private:
    // A connection whose sending end holds little: a sender stops once it is full.
    bool connectionPair();
    // What the sending end takes of a large file before it is full, as the system counts it.
    qint64 roomOfAFreshConnection();
    int fileOf(const QByteArray &bytes);
    // Reads the receiving end until the sender has closed it.
    QByteArray readToEnd();

    std::unique_ptr<QTemporaryDir> mDir;
    int mSend = -1;
    int mReceive = -1;
    int mFile = -1;
    int mFiles = 0;
};

namespace {

constexpr qint64 kBlock = 4000;
constexpr int kSendBuffer = 4096;

qint64 roundUpToBlock(qint64 n)
{
    return (n + kBlock - 1) / kBlock * kBlock;
}

} // namespace

void tst_FileSenderCancel::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void tst_FileSenderCancel::cleanup()
{
    for (int *fd : {&mSend, &mReceive, &mFile}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    mDir.reset();
}

bool tst_FileSenderCancel::connectionPair()
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    mSend = pair[0];
    mReceive = pair[1];
    const int size = kSendBuffer;
    return ::setsockopt(mSend, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) == 0 &&
           ::fcntl(mSend, F_SETFL, ::fcntl(mSend, F_GETFL) | O_NONBLOCK) == 0;
}

int tst_FileSenderCancel::fileOf(const QByteArray &bytes)
{
    const QString path = mDir->filePath(QStringLiteral("item%1.bin").arg(++mFiles));
    if (!writeFile(path, bytes))
        return -1;
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
}

qint64 tst_FileSenderCancel::roomOfAFreshConnection()
{
    if (!connectionPair())
        return -1;
    const int file = fileOf(patternBytes(1024 * 1024));
    off_t at = 0;
    while (::sendfile(mSend, file, &at, 1024 * 1024) > 0) {
    }
    ::close(file);
    for (int *fd : {&mSend, &mReceive}) {
        ::close(*fd);
        *fd = -1;
    }
    return at;
}

QByteArray tst_FileSenderCancel::readToEnd()
{
    QByteArray all;
    char bytes[65536];
    for (;;) {
        pollfd in{mReceive, POLLIN, 0};
        if (::poll(&in, 1, 10000) <= 0)
            return all + "<the sender kept the connection open>";
        const ssize_t got = ::read(mReceive, bytes, sizeof bytes);
        if (got <= 0)
            return all;
        all.append(bytes, got);
    }
}

void tst_FileSenderCancel::cancelEndsWhereTheReceiverCanTellIt_data()
{
    QTest::addColumn<bool>(
        "whenFull"); // cancelled once the connection is full, else before any byte
    // Before any byte, the file's size; once full, the bytes of the file
    // behind the end of the block the sender stopped in.
    QTest::addColumn<qint64>("size");
    // Every byte of the file goes before "BRK"; else none before any byte,
    // and the block the sender stopped in once full.
    QTest::addColumn<bool>("whole");
    // A file of three bytes or less is never more than its last block.
    QTest::newRow("3 bytes, before any byte") << false << qint64(3) << true;
    QTest::newRow("2 bytes, before any byte") << false << qint64(2) << true;
    QTest::newRow("4003 bytes, before any byte") << false << qint64(4003) << false;
    QTest::newRow("in the last whole block of 4000k+3 bytes") << true << qint64(3) << true;
    QTest::newRow("in the last whole block of 4000k+4 bytes") << true << qint64(4) << false;
    QTest::newRow("in a block with 8003 bytes behind it") << true << qint64(8003) << false;
}

void tst_FileSenderCancel::cancelEndsWhereTheReceiverCanTellIt()
{
    QFETCH(bool, whenFull);
    QFETCH(qint64, size);
    QFETCH(bool, whole);
    const qint64 room = whenFull ? roomOfAFreshConnection() : 0;
    QVERIFY(room >= 0);
    // The file ends where the row needs the sender to have stopped.
    const qint64 stoppedBlockEnd = roundUpToBlock(room);
    const qint64 fileSize = whenFull ? stoppedBlockEnd + size : size;
    const qint64 before = whole ? fileSize : stoppedBlockEnd;
    const QByteArray bytes = patternBytes(fileSize);
    QVERIFY(connectionPair());
    mFile = fileOf(bytes);
    QVERIFY(mFile >= 0);

    FileSender sender(mSend, mFile, fileSize);
    QSignalSpy ended(&sender, &FileSender::ended);
    if (!whenFull)
        QVERIFY(sender.cancel());
    QVERIFY(sender.start());
    if (whenFull) {
        // Full: the sender waits for room inside the block the row is about.
        QTRY_COMPARE_WITH_TIMEOUT(sender.sent(), room, 5000);
        QVERIFY(sender.cancel());
    }
    // The sender has a copy of the connection of its own, which it closes once done.
    ::close(std::exchange(mSend, -1));
    const QByteArray wire = readToEnd();
    QVERIFY(ended.size() == 1 || ended.wait(5000));
    QCOMPARE(ended.first().first().value<FileSender::Outcome>(), FileSender::Outcome::Cancelled);
    QCOMPARE(wire.size(), before + 3);
    QCOMPARE(wire.left(before), bytes.left(before));
    QCOMPARE(wire.right(3), QByteArray("BRK"));
}

VELMORA_TEST(tst_FileSenderCancel)
#include "tst_FileSenderCancel.moc"
