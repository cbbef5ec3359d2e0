#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT delivered as a Qt signal, so the exit order runs on the
// user-interface thread like the Exit command.
//
// The two signals are caught, never blocked: a blocked signal stays blocked
// in every program this one starts (the mask survives the start of a new
// program, whoever starts it: our own starts, Qt's, the desktop's opener),
// and such a program could then be ended by nothing but SIGKILL. A caught
// signal is back to its default in a started program.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Catches the two signals for the whole process, from now on; what comes
    // before an object is made is told to the first one. Call it once, first
    // thing in main.
    static void install();

    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private:
    QSocketNotifier *mNotifier = nullptr;
};
