#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT delivered as a Qt signal, through a signalfd, so the exit
// order runs on the user-interface thread like the Exit command.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Blocks the two signals for the whole process; call before any thread starts.
    static void block();

    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private:
    int mFd = -1;
    QSocketNotifier *mNotifier = nullptr;
};
