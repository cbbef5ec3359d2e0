/*
 * Tests SingleInstance, the local-socket guard through which a later start of the program asks an
 * already running copy to activate. Most tests make a socket path in a temporary folder, have one
 * copy listen on it, and check what a later start's activatePrevious reports: None when nobody
 * listens, Answered when the running copy takes the request, Busy when it cannot answer in time.
 * The running copy's server lives on the test's own thread, so a later start that must wait for an
 * answer runs on a second thread while this one keeps its event loop turning. Other cases cover
 * leftover socket files, endless input, idle and surplus connections, a server that loses its
 * socket, and the rights of the socket folder.
 */
#include "platform/SingleInstance.h"
#include "support/TestRegistry.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Previous = SingleInstance::Previous;

class tst_SingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartActivatesTheFirst();
    void socketNobodyListensOnIsReplaced_data();
    void socketNobodyListensOnIsReplaced();
    void stalledCopyKeepsItsSocketAndTakesTheRequestLater();
    void overLongLineIsCutOff();
    void idleAndSurplusConnectionsAreClosed();
    void serverListensAgainAfterItCloses();
    void socketFolderMustBePrivate_data();
    void socketFolderMustBePrivate();
};

namespace {

// A later start blocks while it waits for the answer, so it runs on a thread of
// its own while this thread serves the running copy.
Previous askFromAnotherThread(const QString &socket)
{
    Previous result = Previous::None;
    QThread *later =
        QThread::create([&] { result = SingleInstance(socket).activatePrevious(5000); });
    later->start();
    // qWaitFor keeps processing events on this thread, which is what lets the listening copy read
    // and answer; a plain wait here would block that copy until the later start timed out.
    const bool finished = QTest::qWaitFor([&] { return later->isFinished(); }, 10000);
    // Past 10 s this blocks until the thread ends, because the lambda writes result by reference
    // and must be done before result is read and the thread deleted.
    if (!finished)
        later->wait();
    delete later;
    return result;
}

// The socket file a copy leaves behind when it is killed: bound, then closed unremoved.
bool leaveDeadSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // qstrncpy always ends the copy with a null and stops at the buffer's size, so a path longer
    // than sun_path is cut off rather than overrunning it.
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    // bind makes the socket file, and closing without unlinking leaves a file of socket type on
    // which no one accepts connections.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                       ::listen(fd, 1) == 0;
    ::close(fd);
    return bound;
}

// Holds the process's limit of file handles at the next free handle, so that
// no further one can be opened, until it goes out of scope.
class NoFreeFileHandle
{
public:
    NoFreeFileHandle()
    {
        ::getrlimit(RLIMIT_NOFILE, &mSaved);
        int next = 0;
        // F_GETFD fails on a handle that is not open, so the loop stops at the lowest free handle
        // number.
        while (::fcntl(next, F_GETFD) != -1)
            ++next;
        rlimit held = mSaved;
        // With the soft limit equal to that number, any new handle would need a number at or above
        // the limit, so opening one fails.
        held.rlim_cur = rlim_t(next);
        ::setrlimit(RLIMIT_NOFILE, &held);
    }
    ~NoFreeFileHandle() { release(); }
    // The destructor calls this again, which only sets the same saved limit a second time.
    void release() { ::setrlimit(RLIMIT_NOFILE, &mSaved); }

private:
    // The limit read in the constructor, put back by release.
    rlimit mSaved = {};
};

} // namespace

void tst_SingleInstance::secondStartActivatesTheFirst()
{
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("v.sock"));
    SingleInstance first(socket);
    // Before any copy listens, the 200 ms wait finds no one to answer.
    QCOMPARE(first.activatePrevious(200), Previous::None);
    QVERIFY(first.listen());
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    QCOMPARE(askFromAnotherThread(socket), Previous::Answered);
    QCOMPARE(activated.size(), 1);
}

void tst_SingleInstance::socketNobodyListensOnIsReplaced_data()
{
    QTest::addColumn<bool>("socketFile");
    QTest::newRow("plain file") << false;
    QTest::newRow("socket of an ended copy") << true;
}

void tst_SingleInstance::socketNobodyListensOnIsReplaced()
{
    QFETCH(bool, socketFile);
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("v.sock"));
    if (socketFile) {
        QVERIFY(leaveDeadSocket(socket));
    } else {
        QFile stale(socket);
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFileInfo::exists(socket));
    SingleInstance copy(socket);
    // A leftover file at the path, plain or a dead socket, does not count as a running copy, and
    // listen must still succeed over it.
    QCOMPARE(copy.activatePrevious(200), Previous::None);
    QVERIFY(copy.listen());
    QCOMPARE(askFromAnotherThread(socket), Previous::Answered);
}

void tst_SingleInstance::stalledCopyKeepsItsSocketAndTakesTheRequestLater()
{
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("v.sock"));
    SingleInstance first(socket);
    QVERIFY(first.listen());
    QSignalSpy activated(&first, &SingleInstance::activationRequested);

    // The first copy serves on this thread, which is busy with the second start:
    // the first cannot answer in time.
    SingleInstance second(socket);
    // This thread is blocked in activatePrevious for the whole 300 ms, so the first copy cannot
    // reply; the second must then not take over the socket.
    QCOMPARE(second.activatePrevious(300), Previous::Busy);
    QVERIFY(!second.listen());
    QVERIFY(first.isListening());
    QVERIFY(QFileInfo::exists(socket));

    // Once it gets its turn, the first takes the request of the start that gave up.
    QVERIFY(activated.wait(5000));
    QCOMPARE(askFromAnotherThread(socket), Previous::Answered);
}

void tst_SingleInstance::overLongLineIsCutOff()
{
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("v.sock"));
    SingleInstance first(socket);
    QVERIFY(first.listen());

    QLocalSocket client;
    qint64 taken = 0;
    connect(&client, &QLocalSocket::bytesWritten, this, [&](qint64 n) { taken += n; });
    client.connectToServer(socket);
    QVERIFY(client.waitForConnected(1000));
    const QByteArray endless(64 << 20, 'x');
    // write only queues the 64 MiB (64 << 20 bytes); they move as QTRY turns the event loop, and
    // each bytesWritten adds to taken.
    client.write(endless);
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 10000);
    // Beyond what the socket buffers hold, nothing was read before the cut.
    QVERIFY2(taken < (4 << 20), QByteArray::number(taken).constData());
    QCOMPARE(askFromAnotherThread(socket), Previous::Answered);
}

void tst_SingleInstance::idleAndSurplusConnectionsAreClosed()
{
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("v.sock"));
    SingleInstance::Limits limits;
    limits.connections = 2;
    limits.idleMs = 2000;
    SingleInstance first(socket, limits);
    QVERIFY(first.listen());

    QLocalSocket idle[2];
    for (QLocalSocket &c : idle) {
        c.connectToServer(socket);
        QVERIFY(c.waitForConnected(1000));
    }
    QLocalSocket surplus;
    surplus.connectToServer(socket);
    QVERIFY(surplus.waitForConnected(1000));
    // The third connection goes over the limit of 2 and must close within 1500 ms, before the 2000
    // ms idle time, so it is closed for the limit and not for idleness.
    QTRY_COMPARE_WITH_TIMEOUT(surplus.state(), QLocalSocket::UnconnectedState, 1500);
    for (QLocalSocket &c : idle)
        QCOMPARE(c.state(), QLocalSocket::ConnectedState);

    // The two within the limit stay open until idleMs passes, then close too.
    for (QLocalSocket &c : idle)
        QTRY_COMPARE_WITH_TIMEOUT(c.state(), QLocalSocket::UnconnectedState, 10000);
    QCOMPARE(askFromAnotherThread(socket), Previous::Answered);
}

void tst_SingleInstance::serverListensAgainAfterItCloses()
{
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("v.sock"));
    SingleInstance::Limits limits;
    limits.watchMs = 50;
    SingleInstance first(socket, limits);
    QVERIFY(first.listen());

    // A connection the copy cannot take for want of a file handle closes its
    // server, and the server deletes its socket file.
    QLocalSocket client;
    client.connectToServer(socket);
    QVERIFY(client.waitForConnected(1000));
    // Made after the client connected, so the pending connection is already there when the server
    // needs a handle to take it.
    NoFreeFileHandle full;
    QTRY_VERIFY_WITH_TIMEOUT(!first.isListening(), 5000);
    QVERIFY(!QFileInfo::exists(socket));
    // Restoring the limit before the end of scope lets the copy listen again while the test still
    // runs.
    full.release();

    QTRY_VERIFY_WITH_TIMEOUT(first.isListening(), 5000);
    QCOMPARE(askFromAnotherThread(socket), Previous::Answered);
}

void tst_SingleInstance::socketFolderMustBePrivate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("taken");
    QTest::newRow("missing, made private") << "missing" << true;
    QTest::newRow("owner only") << "0700" << true;
    QTest::newRow("open to the group") << "0750" << false;
    QTest::newRow("open to all") << "1777" << false;
    QTest::newRow("link to a private folder") << "link" << false;
    QTest::newRow("a file") << "file" << false;
    QTest::newRow("another user's") << "other" << false;
}

void tst_SingleInstance::socketFolderMustBePrivate()
{
    QFETCH(QString, kind);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("run"));
    const QByteArray path = QFile::encodeName(folder);
    if (kind == QLatin1String("link")) {
        QVERIFY(::mkdir(QFile::encodeName(dir.filePath(QStringLiteral("real"))), 0700) == 0);
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), folder));
    } else if (kind == QLatin1String("file")) {
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind != QLatin1String("missing")) {
        // mkdir's mode is cut by the umask, so chmod sets the wanted bits exactly; kind is read as
        // octal, so "1777" also sets the sticky bit.
        QVERIFY(::mkdir(path, 0700) == 0);
        if (kind != QLatin1String("other"))
            QVERIFY(::chmod(path, mode_t(kind.toUInt(nullptr, 8))) == 0);
        else if (::geteuid() != 0 || ::chown(path, 65534, 65534) != 0)
            QSKIP("giving a folder to another user needs root");
    }
    SingleInstance copy(folder + QStringLiteral("/v.sock"));
    QString reason;
    QCOMPARE(copy.prepareFolder(&reason), taken);
    // The folder is refused exactly when a reason is given.
    QCOMPARE(reason.isEmpty(), taken);
    if (!taken)
        return;
    // The User bits are masked out, so the check is that the owner has read, write and execute and
    // no group or other bit is set.
    QCOMPARE(QFileInfo(folder).permissions() &
                 ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(copy.listen());
}

VELMORA_TEST(tst_SingleInstance)
#include "tst_SingleInstance.moc"
