#include "platform/ProgramSpawner.h"

#include "platform/PlatformLog.h"

#include <QFile>
#include <QThread>

#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <vector>

extern char **environ;

namespace {
// Linux gives each thread its own niceness, and a started program takes the
// one of the thread that started it.
constexpr int kNiceness = 10;

} // namespace

ProgramSpawner::ProgramSpawner(QObject *parent)
    : QObject(parent)
{}

ProgramSpawner::~ProgramSpawner()
{
    if (!mThread)
        return;
    mThread->quit();
    mThread->wait();
    delete mWorker;
}

void ProgramSpawner::spawn(const QString &program, const QStringList &arguments, Started started)
{
    if (!mThread) {
        mThread = new QThread(this);
        mThread->setObjectName(QStringLiteral("program start"));
        mWorker = new QObject;
        mWorker->moveToThread(mThread);
        mThread->start();
        // What this thread starts runs behind the program's own work: a
        // pop-up can wait a moment while a storm of peers is answered.
        QMetaObject::invokeMethod(mWorker, [] { setpriority(PRIO_PROCESS, 0, kNiceness); });
    }
    QMetaObject::invokeMethod(mWorker, [this, program, arguments, started = std::move(started)] {
        const qint64 pid = spawnNow(program, arguments);
        // Back on the spawner's thread; dropped when the spawner is gone by then.
        QMetaObject::invokeMethod(
            this, [started, pid] { started(pid); }, Qt::QueuedConnection);
    });
}

qint64 ProgramSpawner::spawnNow(const QString &program, const QStringList &arguments,
                                Belongs belongs)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> args{path};
    for (const QString &a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The program starts with no signal blocked or ignored, whatever this
    // process does with its own: one that kept a blocked SIGTERM could be
    // ended by nobody but SIGKILL.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (belongs == Belongs::OwnSession) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        // A process group of its own, so that what a terminal sends this
        // program's group does not reach it. It stays in this session:
        // where the kernel groups each session for the scheduler, a session
        // of its own would put it in a group of its own, in which the
        // niceness it took along counts for nothing, and fifty pop-ups of a
        // burst would each weigh as much as the whole session they came from.
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);
    // Nothing of ours but the standard streams goes along: a program that
    // outlives this process must not hold its sockets.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    pid_t pid = -1;
    const auto start = path.contains('/') ? posix_spawn : posix_spawnp;
    const int failed = start(&pid, path.constData(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (failed) {
        qCWarning(lcPlatform, "%s not started: %s", path.constData(), std::strerror(failed));
        return -1;
    }
    return qint64(pid);
}

void ProgramSpawner::ResetSignalsInChild()
{
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    // SIGKILL, SIGSTOP and the C library's own refuse; they are never changed.
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}
