/*
 * Starts the real program in a small tmpfs home and checks what happens when the disk fills before
 * it exits. It lays down an offline-user list, 40 reminders and a settings file, and starts the
 * copy with posix_spawn so that its standard error lands in a file. It waits until the copy has
 * set aside room for exit notices, snapshots the three files, fills the disk and sends SIGTERM.
 * All three files must keep their bytes, and standard error and the notice file must name the
 * failed save. A second start with room again must empty the notice file. The check runs in a
 * lambda passed to FullDisk::Run, which returns an empty string on success or the text of the
 * first failure.
 */
#include "support/FullDisk.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/VelmoraProcess.h"

#include <QtTest>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fulldisk {

// The real program on a disk that is full when it closes: the files it
// would write at exit (the offline-user list, the reminders, the settings)
// keep what they held, the failure goes to standard error, and the next
// start finds it kept. Everything runs in a child with a tmpfs of its own;
// there only plain system calls are used.
class tst_FullDiskProcess : public QObject
{
    Q_OBJECT
private slots:
    void fullDiskAtExitKeepsEveryFile();
};

// The copy binds to kCopy and broadcasts to kPeer, where Listener waits on UDP port 7000.
const QString kCopy = TestNetwork::address(61);
const QString kPeer = TestNetwork::address(62);

// Returns false on a short write as well as on a failed open, so a full disk shows up here.
bool put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be read gives "<missing>", so a file removed by the exit compares unequal to
// its snapshot.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A peer's socket that hears the copy's log-in broadcast.
class Listener
{
public:
    // If socket() fails, bind() on -1 fails too, so bound() reports both cases.
    Listener()
    {
        mFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(7000);
        ::inet_pton(AF_INET, kPeer.toLatin1().constData(), &a.sin_addr);
        mBound = ::bind(mFd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ~Listener() { ::close(mFd); }
    bool bound() const { return mBound; }
    // True when a datagram starting with command came within ms.
    bool heard(const char *command, int ms)
    {
        pollfd p{mFd, POLLIN, 0};
        while (::poll(&p, 1, ms) > 0) {
            char buffer[2048];
            const ssize_t n = ::recv(mFd, buffer, sizeof buffer, 0);
            if (n >= 3 && std::memcmp(buffer, command, 3) == 0)
                return true;
        }
        return false;
    }

private:
    int mFd = -1;
    bool mBound = false;
};

// A started copy; one that has not ended when the check returns is killed.
struct Copy
{
    pid_t pid = -1;
    Copy() = default;
    Copy(const Copy &) = delete;
    // Kills and reaps a copy still running when the check returns early, so it does not outlive
    // the tmpfs.
    ~Copy()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Polls every 20 ms, so 20000 ms allows about 1000 tries. Setting pid to -1 once the copy is
    // reaped stops the destructor from signalling a reused pid.
    bool ended(int ms)
    {
        for (int waited = 0; waited < ms; waited += 20) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return true;
            }
            ::usleep(20000);
        }
        return false;
    }
};

// The environment is built from scratch, which puts the copy's home, config, data and runtime
// folders on the tmpfs. USER=ann and VELMORA_HOSTNAME=TESTHOST give the list its name
// ANN@TESTHOST. File descriptor 2 is opened in append mode, so both starts write into one
// errorLog.
void start(Copy &copy, const QString &home, const QString &errorLog)
{
    QList<QByteArray> env = {"HOME=" + QFile::encodeName(home),
                             "XDG_CONFIG_HOME=" + QFile::encodeName(home) + "/.config",
                             "XDG_DATA_HOME=" + QFile::encodeName(home) + "/.local/share",
                             "XDG_RUNTIME_DIR=" + QFile::encodeName(home) + "/run",
                             "QT_QPA_PLATFORM=offscreen",
                             "USER=ann",
                             "VELMORA_BIND_ADDRESS=" + kCopy.toLatin1(),
                             "VELMORA_BROADCAST=" + kPeer.toLatin1(),
                             "VELMORA_HOSTNAME=TESTHOST",
                             "VELMORA_SESSION_DRYRUN=1"};
    // These pointers point into the QByteArrays in env, which live until start returns, after
    // posix_spawn has used them.
    std::vector<char *> envp;
    for (QByteArray &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    QByteArray program = QFile::encodeName(VelmoraProcess::programPath());
    QByteArray hidden = "/m";
    char *argv[] = {program.data(), hidden.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, QFile::encodeName(errorLog).constData(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // A pid of -1 tells the caller the copy did not start and keeps the Copy destructor from
    // acting.
    if (::posix_spawn(&copy.pid, program.constData(), &actions, nullptr, argv, envp.data()) != 0)
        copy.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

void tst_FullDiskProcess::fullDiskAtExitKeepsEveryFile()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString errorLog = dir.filePath(QStringLiteral("stderr.txt"));
    QVERIFY(QDir().mkpath(home));
    const FullDisk::Outcome outcome = FullDisk::Run(home, 4 << 20, [&]() -> QString {
        const QString config = home + QStringLiteral("/.config/Velmora");
        const QString data = home + QStringLiteral("/.local/share/Velmora");
        const QString documents = home + QStringLiteral("/Documents/Velmo");
        for (const QString &folder : {config, data, documents, home + QStringLiteral("/run")})
            QDir().mkpath(folder);
        ::chmod(QFile::encodeName(home + QStringLiteral("/run")).constData(), 0700);
        const QString list = documents + QStringLiteral("/ANN@TESTHOST");
        const QString reminders = data + QStringLiteral("/VL004.dat");
        const QString settings = config + QStringLiteral("/Velmora.ini");
        QByteArray users;
        for (int i = 0; i < 20; ++i)
            users += "USER" + QByteArray::number(i) + "@PC" + QByteArray::number(i) +
                     "\tMALE\tUser " + QByteArray::number(i) + "\tSALES\r\n";
        QByteArray rows;
        // The hour is 1 + i / 6 and the minutes are i % 6 * 10. For example i = 39 gives 07:30 and
        // i = 7 gives 02:10, so all 40 rows fall between 01:00 and 07:30.
        for (int i = 0; i < 40; ++i)
            rows += QStringLiteral("03/02/2030 %1:%2:00 AM\x81Title %3\x81"
                                   "Details\x81\x81\x81"
                                   "0\x81\x81"
                                   "0\r\n")
                        .arg(1 + i / 6, 2, 10, QLatin1Char('0'))
                        .arg(i % 6 * 10, 2, 10, QLatin1Char('0'))
                        .arg(i)
                        .toLatin1();
        if (!put(list, users) || !put(reminders, rows) ||
            !put(settings, "[Settings]\nFirstRun=Ok\n[Options]\nDispName=Ann\n"))
            return QStringLiteral("the files could not be put in place");

        Listener peer;
        if (!peer.bound())
            return QStringLiteral("the peer's address could not be bound");
        Copy copy;
        start(copy, home, errorLog);
        if (copy.pid < 0 || !peer.heard("LGN", 20000))
            return QStringLiteral("the copy did not start");
        // The start takes room for the notices of its exit once it runs on.
        const QString kept = config + QStringLiteral("/ExitNotices.txt");
        // The copy grows ExitNotices.txt to 16 KiB while it runs. The disk must not be filled
        // before then, or the copy has no room to keep its notice.
        for (int waited = 0; QFileInfo(kept).size() < 16 * 1024; waited += 20) {
            if (waited > 20000)
                return QStringLiteral("the copy took no room for its exit notices");
            ::usleep(20000);
        }
        // The snapshot is taken after the start, because the start may rewrite these files. The
        // exit is what must leave them unchanged.
        const QByteArray listBefore = bytesOf(list);
        const QByteArray remindersBefore = bytesOf(reminders);
        const QByteArray settingsBefore = bytesOf(settings);
        if (remindersBefore.count('\n') != 40)
            return QStringLiteral("the copy did not keep the 40 reminders at start");
        // The disk is filled only now, so that only the writes at exit meet a full disk.
        if (!FullDisk::Fill(home))
            return QStringLiteral("the disk did not fill");
        ::kill(copy.pid, SIGTERM);
        if (!copy.ended(20000))
            return QStringLiteral("the copy did not end");
        for (const auto &[path, before] :
             {std::pair{list, listBefore}, std::pair{reminders, remindersBefore},
              std::pair{settings, settingsBefore}}) {
            if (bytesOf(path) != before)
                return QStringLiteral("%1 changed to %2 bytes").arg(path).arg(bytesOf(path).size());
        }
        const QByteArray errors = bytesOf(errorLog);
        // Standard error must name both the failed save and the system's own "No space left" text.
        if (!errors.contains("The list of offline users could not be saved") ||
            !errors.contains("No space left"))
            return QStringLiteral("standard error does not say what failed: ") +
                   QString::fromUtf8(errors);
        if (!bytesOf(kept).contains("The list of offline users could not be saved"))
            return QStringLiteral("the notice was not kept for the next start: ") +
                   QString::fromUtf8(bytesOf(kept).trimmed()) + QStringLiteral(" / ") +
                   QString::fromUtf8(errors);

        // With room again, the next start takes the notice (and shows it).
        QFile::remove(home + QStringLiteral("/filler"));
        Copy again;
        start(again, home, errorLog);
        if (again.pid < 0)
            return QStringLiteral("the copy did not start again");
        bool taken = false;
        // The notice counts as taken only when the file is emptied. A deleted file reads as
        // "<missing>" and never counts.
        for (int waited = 0; !taken && waited < 20000; waited += 20) {
            taken = bytesOf(kept).trimmed().isEmpty();
            ::usleep(20000);
        }
        ::kill(again.pid, SIGTERM);
        if (!again.ended(20000))
            return QStringLiteral("the copy did not end the second time");
        // An empty string is the lambda's only passing result.
        return taken ? QString() : QStringLiteral("the next start left the notice where it was");
    });
    // A non-empty refused means the check did not run here, so the test is skipped with that
    // reason instead of failing.
    if (!outcome.refused.isEmpty())
        QSKIP(qPrintable(outcome.refused));
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
}

VELMORA_TEST(tst_FullDiskProcess)
} // namespace fulldisk

#include "tst_FullDiskProcess.moc"
