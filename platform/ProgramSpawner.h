#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QThread;

// Starts programs from a thread of its own, so that the window's thread never
// waits for a start. The start itself shares the memory of this process until
// the new program runs (no page copying), however large this process is.
// The starts asked for wait in the thread's event queue, in order; their
// number is its callers' (a pop-up at a time, GreetingBound's bound).
class ProgramSpawner : public QObject
{
    Q_OBJECT
public:
    // started gets the process id, or -1 when the program could not be started.
    using Started = std::function<void(qint64 pid)>;

    explicit ProgramSpawner(QObject *parent = nullptr);
    ~ProgramSpawner() override;

    // Returns at once; started runs later on this object's thread, and never
    // once the spawner is gone. The program is not a child that anybody waits
    // for: whoever watches it must reap it (ProcessEndWatch does).
    void spawn(const QString &program, const QStringList &arguments, Started started);

    // The start on the calling thread, for the spawner's own thread.
    static qint64 spawnNow(const QString &program, const QStringList &arguments);

private:
    QThread *mThread = nullptr;
    QObject *mWorker = nullptr;
};
