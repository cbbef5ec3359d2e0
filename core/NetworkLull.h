#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

// Holds work that can wait (a pop-up's start) until the network goes quiet
// for a moment and the window's thread has taken up all that arrived. A
// pop-up is a whole program starting; started in the middle of a storm of
// log-ins, or while the window's thread still works through one, it takes
// the machine (on a busy desk, this program's share of it) from answering the
// storm, for a notice that means as much a moment later. In a quiet office
// the wait is one short look; in a storm the work waits for its end (a whole
// building logging in at once is over in under half a second), but never
// longer than kLongestHoldMilliseconds.
//
// What it holds grows with the work asked for during one hold (the pop-ups
// GreetingBound lets start, one at a time); all of it runs at the hold's
// end. Asking costs an append, and the network is looked at every
// kQuietMilliseconds however much waits.
class NetworkLull : public QObject
{
public:
    // How long nothing may arrive before the network counts as quiet.
    static constexpr int kQuietMilliseconds = 10;
    static constexpr int kLongestHoldMilliseconds = 1000;

    // arrivals counts what has arrived so far; only its changes matter.
    // waiting: what has arrived and the window's thread has not taken yet.
    explicit NetworkLull(std::function<quint64()> arrivals, std::function<qsizetype()> waiting = {},
                         QObject *parent = nullptr);

    // Runs work on this object's thread once the network is quiet; work asked
    // for while other work waits runs with it.
    void whenQuiet(std::function<void()> work);
    bool holding() const { return !mWaiting.empty(); }

private:
    void look();

    std::function<quint64()> mArrivals;
    std::function<qsizetype()> mWaitingDatagrams;
    std::vector<std::function<void()>> mWaiting;
    quint64 mSeen = 0;
    QElapsedTimer mHeld;
    QTimer mLook;
};
