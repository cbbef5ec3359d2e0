/*
 * Tests SocketToFile::move, which takes the bytes waiting on a connected non-blocking socket and
 * writes them into an open file at its own position, with a head of held bytes placed in front and
 * the last few bytes of that read kept back as the tail instead of written. init builds a new
 * loopback connection before each test, send puts bytes on it and waits until the receiving end
 * shows all of them queued, and cleanup closes both ends. Each case checks the file's content, the
 * count taken, the tail, what stays queued and whether the mover is still usable.
 */
#include "TransferTestCopy.h"

#include "transfer/SocketToFile.h"

#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// A received file's bytes moved by the system from the connection into the
// file, as the receive session has them moved.
class tst_SocketToFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readGoesToTheFileButItsLastBytes_data();
    void readGoesToTheFileButItsLastBytes();
    void fileWithoutSpliceStillGetsTheRead();

private:
    // Sends bytes on the connection and waits until they wait at the receiving end.
    bool send(const QByteArray &bytes);
    // Bytes waiting unread at the receiving end, as FIONREAD reports them; -1 if the ioctl fails.
    int queued() const;
    int openFile(int flags);

    // Holds the file "part" that both tests open, made anew for each test.
    std::unique_ptr<QTemporaryDir> mDir;
    int mSender = -1;
    int mReceiver = -1;
};

void tst_SocketToFile::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    // The port stays 0, so bind picks a free one, and getsockname writes it back into at for
    // connect to use.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, TestNetwork::address(7).toLatin1().constData(), &at.sin_addr);
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = sizeof at;
    QVERIFY(::bind(server, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0);
    QVERIFY(::listen(server, 1) == 0);
    QVERIFY(::getsockname(server, reinterpret_cast<sockaddr *>(&at), &length) == 0);
    mSender = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(::connect(mSender, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0);
    // Non-blocking, as a socket of the event loop is.
    mReceiver = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    ::close(server);
    QVERIFY(mReceiver >= 0);
}

void tst_SocketToFile::cleanup()
{
    // Each end is set to -1 after closing, so an end init never opened is skipped here.
    for (int *fd : {&mSender, &mReceiver}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool tst_SocketToFile::send(const QByteArray &bytes)
{
    // Waiting for the queue to grow by the whole size means one move can find every sent byte; a
    // short send or five seconds without them gives false.
    const int before = queued();
    return ::send(mSender, bytes.constData(), size_t(bytes.size()), 0) == bytes.size() &&
           QTest::qWaitFor([&] { return queued() == before + bytes.size(); }, 5000);
}

int tst_SocketToFile::queued() const
{
    int bytes = -1;
    ::ioctl(mReceiver, FIONREAD, &bytes);
    return bytes;
}

int tst_SocketToFile::openFile(int flags)
{
    // The read test passes O_EXCL so a file left behind fails the open; the other test passes
    // O_APPEND.
    return ::open(QFile::encodeName(mDir->filePath(QStringLiteral("part"))).constData(),
                  O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
}

void tst_SocketToFile::readGoesToTheFileButItsLastBytes_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("sent");
    QTest::addColumn<qint64>("most");
    // The head stands for bytes held from an earlier read; the last argument of move keeps 3 bytes
    // back in every row.
    QTest::newRow("a read") << QByteArray() << 50000 << qint64(1 << 20);
    QTest::newRow("held bytes go first") << QByteArray("BR") << 50000 << qint64(1 << 20);
    // Only 4000 of the 50000 sent are taken, leaving 46000 queued.
    QTest::newRow("no more than asked") << QByteArray("x") << 50000 << qint64(4000);
    // Head "B" plus one sent byte is 2 bytes, fewer than the 3 kept, so all of it is tail and the
    // file holds only "old".
    QTest::newRow("a read shorter than what is kept") << QByteArray("B") << 1 << qint64(1 << 20);
    QTest::newRow("nothing new") << QByteArray("BR") << 0 << qint64(1 << 20);
}

void tst_SocketToFile::readGoesToTheFileButItsLastBytes()
{
    QFETCH(QByteArray, head);
    QFETCH(int, sent);
    QFETCH(qint64, most);
    const QByteArray bytes = patternBytes(sent);
    QVERIFY(send(bytes));
    const int file = openFile(O_EXCL);
    QVERIFY(file >= 0);
    // The file's own position counts: what was there before stays in front.
    QVERIFY(::write(file, "old", 3) == 3);

    SocketToFile toFile;
    const SocketToFile::Moved moved = toFile.move(mReceiver, file, head, most, 3);
    ::close(file);
    QCOMPARE(moved.status, SocketToFile::Status::Moved);
    // For "held bytes go first": taken 50000, the read is 50002 bytes, the file gets "old" and its
    // first 49999, and the tail is the last 3.
    const qint64 taken = std::min<qint64>(sent, most);
    QCOMPARE(moved.taken, taken);
    const QByteArray read = head + bytes.left(taken);
    const qsizetype kept = std::min<qsizetype>(3, read.size());
    QCOMPARE(readFile(mDir->filePath(QStringLiteral("part"))), "old" + read.chopped(kept));
    QCOMPARE(moved.tail, read.right(kept));
    QCOMPARE(queued(), sent - taken);
    QVERIFY(toFile.usable());
}

void tst_SocketToFile::fileWithoutSpliceStillGetsTheRead()
{
    // The system moves no bytes into a file opened for appending.
    const QByteArray bytes = patternBytes(30000);
    QVERIFY(send(bytes.left(20000)));
    const int file = openFile(O_APPEND);
    QVERIFY(file >= 0);
    SocketToFile toFile;
    // With head "h" and 20000 queued, all 20000 are taken; the tail is bytes 19997 to 19999 and
    // the file gets "h" and the first 19997.
    const SocketToFile::Moved moved = toFile.move(mReceiver, file, "h", 1 << 20, 3);
    QCOMPARE(moved.status, SocketToFile::Status::Moved);
    QCOMPARE(moved.taken, 20000);
    QCOMPARE(moved.tail, bytes.mid(19997, 3));
    QVERIFY(!toFile.usable());

    // From then on the socket is left to the caller.
    QVERIFY(send(bytes.mid(20000)));
    // Refused: nothing taken, so the 10000 sent afterwards stay queued for the caller.
    const SocketToFile::Moved next = toFile.move(mReceiver, file, {}, 1 << 20, 3);
    ::close(file);
    QCOMPARE(next.status, SocketToFile::Status::Refused);
    QCOMPARE(next.taken, 0);
    QCOMPARE(queued(), 10000);
    QCOMPARE(readFile(mDir->filePath(QStringLiteral("part"))), "h" + bytes.left(19997));
}

VELMORA_TEST(tst_SocketToFile)
#include "tst_SocketToFile.moc"
