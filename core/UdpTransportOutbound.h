#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <deque>
#include <netinet/in.h>
#include <thread>
#include <vector>

class QSocketNotifier;

// What this copy says over UDP, on the window's thread, which never waits for
// the network. A datagram goes out at once when the socket's buffer has room;
// when it has none (a slow interface, neighbours not yet resolved as an office
// starts in the morning) it is kept, and everything said after it is kept
// behind it, and they go out in order as the buffer makes room: the socket
// says when (a write notifier), and a full device queue is tried again a
// moment later.
//
// The same datagram to many (the exit's log-out to every known user) goes out
// on a thread of its own, a few hundred with each system call, while the
// window's thread goes on; what is said meanwhile is kept behind it.
//
// Grows with what the network has not taken yet; bound: kBytes (each datagram
// counted with kOverhead). Past it a datagram is dropped, counted and logged
// once a spell, and droppedSpell() is emitted so the window can say so. One
// send costs one system call; a kept one costs one more when it goes.
class UdpOutbound : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kOverhead = 64;

    explicit UdpOutbound(qsizetype bytes, QObject *parent = nullptr);
    ~UdpOutbound() override;

    // The socket to send through; -1 detaches (what is kept is dropped and
    // counted).
    void attach(int fd);
    // False only when the datagram was neither sent nor kept.
    bool send(const QByteArray &datagram, const sockaddr_in &to);
    // The same datagram to each, as few system calls as the socket takes;
    // to many, on a thread of its own (see the class).
    void sendToEach(const QByteArray &datagram, std::vector<sockaddr_in> to);
    // Waits up to milliseconds for what is kept to go out; true when all went.
    // For the exit only: the window's thread waits here.
    bool flushWithin(int milliseconds);

    quint64 dropped() const { return mDropped; }
    // Kept, and still on their way from a thread of their own.
    qsizetype waiting() const;
    qsizetype waitingBytes() const { return mKeptBytes; }

signals:
    // The first datagram dropped since the kept ones last went out.
    void droppedSpell();

private:
    enum class Result { Sent, Full, DeviceFull, Refused };
    struct Kept
    {
        QByteArray datagram;
        sockaddr_in to;
    };

    // What one run of sends to many got through: next is the first not sent,
    // stopped why it stopped.
    struct ManySent
    {
        size_t next = 0;
        Result stopped = Result::Sent;
        quint64 refused = 0;
    };

    Result trySend(const QByteArray &datagram, const sockaddr_in &to);
    static ManySent sendMany(int fd, const QByteArray &datagram,
                             const std::vector<sockaddr_in> &to);
    // Takes back what the thread of sends to many left: the rest of its
    // datagrams go ahead of what was kept meanwhile.
    void joinMany();
    bool keep(const QByteArray &datagram, const sockaddr_in &to);
    void droppedOne(const char *why);
    // Sends what is kept while the socket takes it, then waits for room again.
    void flush();
    void waitFor(Result result);

    const qsizetype mBytes;
    int mFd = -1;
    std::deque<Kept> mKept;
    qsizetype mKeptBytes = 0;
    QSocketNotifier *mWritable = nullptr;
    QTimer mRetry;
    int mDeviceRetry = 2;
    quint64 mDropped = 0;
    bool mInSpell = false;
    // The sends to many under way on a thread of their own.
    std::thread mMany;
    QByteArray mManyDatagram;
    std::vector<sockaddr_in> mManyTo;
    ManySent mManySent;
};
