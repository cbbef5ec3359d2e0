#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Closes a connection to the item-transfer port that stays silent while this
// copy waits for the sender: before he has said who he is and what he sends,
// and between the blocks of an item. Waiting for the user to accept a file is
// not the sender's silence and is not timed.
class ReceiveIdleWatch : public QObject
{
public:
    static constexpr int kIdleMilliseconds = 30 * 1000;

    ReceiveIdleWatch(QObject *parent, std::function<void()> idle);

    // The sender is due to speak: (re)start the count.
    void arm();
    // The sender has nothing to say until this copy goes on.
    void pause();
    // For tests: a shorter wait.
    void setInterval(int milliseconds) { mTimer.setInterval(milliseconds); }

private:
    QTimer mTimer;
};
