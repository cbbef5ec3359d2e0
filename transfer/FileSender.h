#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>

// The bytes of one file item on their way into a connected socket, moved by a
// thread of its own: the system copies them from the file straight to the
// connection (sendfile) as fast as the receiver takes them, while the
// window's thread never waits on the disk or the network.
//
// The receiver tells a cancel from the item's bytes only where a block of the
// item ends, so whatever stops the bytes early stops at the end of a block
// before the "BRK" goes out: a cancel waits behind at most the rest of one
// block, beyond what the system already holds.
class FileSender : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Sent,       // every byte of the item has gone to the system
        Cancelled,  // cancel(): the block in progress and "BRK" have gone out
        Unreadable, // the file could not be read to its end; "BRK" went out where it could
        Broken,     // the connection failed, or did not take the cancel in time
    };
    Q_ENUM(Outcome)

    // Sends bytes [0, size) of file into socket. Both descriptors are
    // duplicated, so the caller may close its own at any time: the connection
    // stays open until this sender has said all it had to say.
    FileSender(int socket, int file, qint64 size, QObject *parent = nullptr);
    // Stops at once and waits for the thread (a step of it at most).
    ~FileSender() override;

    // False when the descriptors could not be taken.
    bool start();
    // Bytes of the item the system has taken so far.
    qint64 sent() const { return mSent.load(std::memory_order_relaxed); }
    // Ends the item at the next end of a block and sends "BRK" behind it.
    // False when every byte had already gone: the caller sends the "BRK".
    bool cancel();
    // Stops at once, without waiting: what the thread is doing ends the item.
    void stop();

signals:
    void ended(FileSender::Outcome outcome);

private:
    enum class State { Running, CancelAsked, Done };

    void wake();
    void run();
    Outcome sendItem();
    bool cancelAsked() const;
    // The file gave out at offset: the receiver must not take what it has for
    // the item. False when the connection failed meanwhile.
    bool finishUnread(qint64 offset);
    // Writes all of bytes, waiting for room; false when the connection fails
    // or the bound of a cancel runs out.
    bool writeAll(const char *bytes, qint64 size);
    bool waitForRoom();

    int mSocket = -1;
    int mFile = -1;
    int mWake = -1;
    const qint64 mSize;
    std::atomic<qint64> mSent{0};
    std::atomic<State> mState{State::Running};
    std::atomic<bool> mAbort{false};
    // Set before the cancel is asked for, read by the thread only after it.
    std::chrono::steady_clock::time_point mCancelDeadline;
    std::thread mThread;
};
