/*
 * A UDP peer for tests. The constructor binds the socket and connects readyRead to readPending,
 * which decodes each datagram from Cp1252, parses it into a record and appends it with its sender
 * to received. The waits turn the event loop through QTest::qWaitFor, so readPending runs while
 * they wait. takeAnswersOf has the copy send a status message to this sink's address and cuts
 * received at it. Sending goes out through the same socket, with BuildMessage and Cp1252.
 */
#include "RecordSink.h"

#include "core/AppContext.h"
#include "core/ModSend.h"
#include "platform/Cp1252.h"

#include <QtTest>

RecordSink::RecordSink(const QHostAddress &address, quint16 port)
{
    // DontShareAddress makes a second sink on the same address and port fail to bind; the
    // constructor does not report it, isBound does.
    mSocket.bind(address, port, QUdpSocket::DontShareAddress);
    connect(&mSocket, &QUdpSocket::readyRead, this, &RecordSink::readPending);
}

bool RecordSink::waitFor(int count, int ms)
{
    return QTest::qWaitFor([&] { return received.size() >= count; }, ms);
}

int RecordSink::waitForCommand(const QString &command, int ms)
{
    int found = -1;
    (void)QTest::qWaitFor(
        [&] {
            // Searches from the start on each turn, so a record that comes in late is still found.
            // The first match wins, and -1 stays when the time runs out.
            for (int i = 0; i < received.size(); ++i) {
                if (received.at(i).record.f0 == command) {
                    found = i;
                    return true;
                }
            }
            return false;
        },
        ms);
    return found;
}

QList<RecordSink::Received> RecordSink::takeAnswersOf(AppContext &copy)
{
    const QString marker = QStringLiteral("marker");
    ModSend::SendUserStatusMsg(copy, marker, address().toString());
    const auto isMarker = [&](const Received &a) {
        return a.record.f0 == "CST" && a.record.f1 == marker;
    };
    // The marker is a CST record whose first field is "marker". The wait gives up after five
    // seconds and leaves received as it was.
    if (!QTest::qWaitFor([&] { return std::any_of(received.cbegin(), received.cend(), isMarker); },
                         5000)) {
        Received lost;
        lost.record.f0 = QStringLiteral("marker lost");
        return {lost};
    }
    const auto end = std::find_if(received.cbegin(), received.cend(), isMarker);
    const QList<Received> got(received.cbegin(), end);
    // end + 1 removes the marker along with the records before it, while anything that arrived
    // after the marker stays in received for the next call.
    received.erase(received.cbegin(), end + 1);
    return got;
}

QStringList RecordSink::takeAnswerTexts(AppContext &copy)
{
    QStringList texts;
    for (const Received &a : takeAnswersOf(copy))
        texts << (a.record.f0 + QLatin1Char(' ') + a.record.f1).trimmed();
    return texts;
}

void RecordSink::sendRecord(const MessageRecord &record, const QHostAddress &to, quint16 port)
{
    sendRaw(Cp1252::fromUnicode(BuildMessage(record)), to, port);
}

void RecordSink::sendRaw(const QByteArray &datagram, const QHostAddress &to, quint16 port)
{
    mSocket.writeDatagram(datagram, to, port);
}

void RecordSink::readPending()
{
    while (mSocket.hasPendingDatagrams()) {
        // The buffer is sized to the pending datagram, so readDatagram fills it exactly and it can
        // start uninitialized.
        QByteArray data(int(mSocket.pendingDatagramSize()), Qt::Uninitialized);
        QHostAddress from;
        mSocket.readDatagram(data.data(), data.size(), &from);
        Received r;
        QString separator;
        ParseMessage(Cp1252::toUnicode(data), r.record, separator);
        r.source = from;
        received.append(r);
    }
}
