#pragma once

#include "core/MessageRecord.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

class AppContext;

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
    // Everything copy has sent here up to now: it sends a marker after its
    // answers, and once the marker is in, so is the rest. The records before
    // the marker are taken out of received; a lost marker gives one record
    // with the command "marker lost".
    QList<Received> takeAnswersOf(AppContext &copy);
    // The same, each as its command and first field ("VCT 1").
    QStringList takeAnswerTexts(AppContext &copy);

    void sendRecord(const MessageRecord &record, const QHostAddress &to, quint16 port = 7000);
    void sendRaw(const QByteArray &datagram, const QHostAddress &to, quint16 port = 7000);

private:
    void readPending();
    QUdpSocket mSocket;
};
