#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

class QUdpSocket;

// The UDP socket that every record leaves and arrives through. It also tells
// which destination could not be reached: the kernel reports an ICMP
// port-unreachable on the socket's error queue together with the address the
// failed datagram was sent to.
class UdpTransport : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPort = 7000;

    explicit UdpTransport(QObject *parent = nullptr);
    ~UdpTransport() override;

    // False when the address and port are taken (or cannot be bound); errorString() says why.
    bool bind(const QHostAddress &address, quint16 port = kPort);
    void close();
    bool isBound() const;
    QString errorString() const;
    QHostAddress localAddress() const;

    bool send(const QByteArray &datagram, const QHostAddress &destination, quint16 port = kPort);

signals:
    void datagramArrived(const QByteArray &datagram, const QHostAddress &source);
    void destinationUnreachable(const QHostAddress &destination);

private:
    void readPending();
    void drainErrorQueue();

    QUdpSocket *mSocket;
};
