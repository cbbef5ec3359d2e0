#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <deque>
#include <netinet/in.h>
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
    // The same datagram to each, as few system calls as the socket takes.
    void sendToEach(const QByteArray &datagram, const std::vector<sockaddr_in> &to);
    // Waits up to milliseconds for what is kept to go out; true when all went.
    // For the exit only: the window's thread waits here.
    bool flushWithin(int milliseconds);

    quint64 dropped() const { return mDropped; }
    qsizetype waiting() const { return qsizetype(mKept.size()); }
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

    Result trySend(const QByteArray &datagram, const sockaddr_in &to);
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
    quint64 mDropped = 0;
    bool mInSpell = false;
};
