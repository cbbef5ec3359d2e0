#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QThread;

// Starts programs, each with no signal blocked or ignored and nothing of ours
// open but the standard streams, whatever this process does with its own.
// spawn() starts from a thread of its own, so that the window's thread never
// waits for a start. A start shares the memory of this process until the new
// program runs (no page copying), however large this process is.
// The starts asked for wait in the thread's event queue, in order; their
// number is its callers' (a pop-up at a time, GreetingBound's bound).
class ProgramSpawner : public QObject
{
    Q_OBJECT
public:
    // Where a started program belongs. A pop-up stays in this program's
    // session, in a process group of its own (see spawnNow); a program the
    // user asked for runs on its own, in a session of its own, as if he had
    // started it from his desktop.
    enum class Belongs { ProcessGroup, OwnSession };

    // started gets the process id, or -1 when the program could not be started.
    using Started = std::function<void(qint64 pid)>;

    explicit ProgramSpawner(QObject *parent = nullptr);
    ~ProgramSpawner() override;

    // Returns at once; started runs later on this object's thread, and never
    // once the spawner is gone. The program is not a child that anybody waits
    // for: whoever watches it must reap it (ProcessEndWatch does).
    void spawn(const QString &program, const QStringList &arguments, Started started);

    // The start on the calling thread; a program named without a folder is
    // looked for on the PATH. The process id, or -1. The caller reaps it.
    static qint64 spawnNow(const QString &program, const QStringList &arguments,
                           Belongs belongs = Belongs::ProcessGroup);

    // For a child made some other way (QProcess), between its fork and the
    // start of its program: puts back the default of every signal and blocks
    // none. Safe to call there (no lock, no allocation).
    static void ResetSignalsInChild();

private:
    QThread *mThread = nullptr;
    QObject *mWorker = nullptr;
};
