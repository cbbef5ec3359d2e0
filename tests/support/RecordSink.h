#pragma once

#include "core/MessageRecord.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

// A bare peer on a loopback address, port 7000: collects the records sent to it
// and sends raw datagrams of its own.
class RecordSink : public QObject
{
    Q_OBJECT
public:
    struct Received
    {
        MessageRecord record;
        QHostAddress source;
    };

    explicit RecordSink(const QHostAddress &address, quint16 port = 7000);
    bool isBound() const { return mSocket.state() == QAbstractSocket::BoundState; }
    QHostAddress address() const { return mSocket.localAddress(); }

    // Waits until at least count records have arrived.
    bool waitFor(int count, int ms = 5000);
    // Waits for a record with this command; returns its index or -1.
    int waitForCommand(const QString &command, int ms = 5000);
    QList<Received> received;

    void sendRecord(const MessageRecord &record, const QHostAddress &to, quint16 port = 7000);
    void sendRaw(const QByteArray &datagram, const QHostAddress &to, quint16 port = 7000);

private:
    void readPending();
    QUdpSocket mSocket;
};
