#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

// The UDP socket that every record leaves and arrives through.
//
// A thread of its own takes datagrams off the socket the moment they arrive
// and hands them to the user-interface thread in order: a whole office
// answering a log-in at once overflows the kernel's receive buffer long
// before an event loop gets round to reading it.
//
// It also tells which destination could not be reached: with IP_RECVERR the
// kernel queues an ICMP port-unreachable on the socket's error queue together
// with the address the failed datagram was sent to.
class UdpTransport : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPort = 7000;

    explicit UdpTransport(QObject *parent = nullptr);
    ~UdpTransport() override;

    // False when the address and port are taken (or cannot be bound);
    // addressInUse() and errorString() say why.
    bool bind(const QHostAddress &address, quint16 port = kPort);
    void close();
    bool isBound() const { return mFd >= 0; }
    bool addressInUse() const { return mAddressInUse; }
    QString errorString() const { return mError; }

    bool send(const QByteArray &datagram, const QHostAddress &destination, quint16 port = kPort);

signals:
    void datagramArrived(const QByteArray &datagram, const QHostAddress &source);
    void destinationUnreachable(const QHostAddress &destination);

private:
    struct Incoming
    {
        QByteArray datagram;
        QHostAddress source;
        bool unreachable = false; // an error report about source as a destination
    };

    void receive();
    void takeErrorQueue(QList<Incoming> &batch);
    void deliver(const QList<Incoming> &batch);

    int mFd = -1;
    int mWake = -1;
    std::thread mReader;
    std::atomic<bool> mStopping{false};
    bool mAddressInUse = false;
    QString mError;
};
