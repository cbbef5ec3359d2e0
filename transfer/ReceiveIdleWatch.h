#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Closes a connection to the item-transfer port whose sender makes no
// progress while this copy waits for him: before he has said who he is and
// what he sends, and between the blocks of an item. Progress is bytes, not
// reads: a turn that brings under kMinProgress bytes in kIdleMilliseconds is
// silence, however often a byte comes. Waiting for the user to accept a file
// is not the sender's silence and is not timed.
class ReceiveIdleWatch : public QObject
{
public:
    static constexpr int kIdleMilliseconds = 30 * 1000;
    static constexpr qint64 kMinProgress = 1024;

    ReceiveIdleWatch(QObject *parent, std::function<void()> idle);

    // The sender's turn begins: (re)start the count.
    void arm();
    // The sender has nothing to say until this copy goes on.
    void pause();
    // Bytes the sender brought on his turn.
    void progress(qint64 bytes) { mBytes += bytes; }
    // For tests: a shorter wait.
    void setInterval(int milliseconds) { mTimer.setInterval(milliseconds); }

private:
    void elapsed();

    QTimer mTimer;
    std::function<void()> mIdle;
    qint64 mBytes = 0;
};
