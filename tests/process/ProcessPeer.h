#pragma once

#include "support/RecordSink.h"
#include "support/TestTime.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QtEndian>

// Plain sockets that play a peer against the real program at copyIp.
namespace ProcessPeer {

inline MessageRecord userRecord(const QString &command, const QString &ip, const QString &user,
                                const QString &host = QStringLiteral("PEER"))
{
    MessageRecord r;
    r.f0 = command;
    r.f1 = host;
    r.f2 = ip;
    r.f3 = user;
    r.f5 = QStringLiteral("SALES");
    return r;
}

// The program's resident memory in KB, -1 when it cannot be read.
inline qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The files under folder (and its sub-folders) whose names match pattern.
inline int filesUnder(const QString &folder, const QString &pattern = QStringLiteral("*"))
{
    int n = 0;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// True when the copy at copyIp answers a refresh from peer within ms.
inline bool answersWithin(RecordSink &peer, const QString &ip, const QString &copyIp, int ms)
{
    peer.received.clear();
    MessageRecord ping;
    ping.f0 = QStringLiteral("PNG");
    ping.f2 = ip;
    peer.sendRecord(ping, QHostAddress(copyIp));
    return peer.waitForCommand(QStringLiteral("POG"), ms) >= 0;
}

// True when a socket of this network listens for TCP on ip:port (or on every
// address at that port).
inline bool listensOn(const QString &ip, quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The kernel writes an IPv4 address as the hex of its 32 bits in the
    // machine's byte order (x86: little-endian), then the port in hex.
    const quint32 address = QHostAddress(ip).toIPv4Address();
    const quint32 swapped = qFromBigEndian(address);
    const QByteArray at = QByteArray::number(swapped, 16).toUpper().rightJustified(8, '0') + ':' +
                          QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    const QByteArray any = "00000000:" + at.mid(9);
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl, local address, remote address, state (0A: listening)
        if (fields.size() > 3 && fields[3] == "0A" && (fields[1] == at || fields[1] == any))
            return true;
    }
    return false;
}

// One connection to the copy's item-transfer port from a given address.
class TransferClient
{
public:
    TransferClient(const QString &from, const QString &copyIp)
        : mCopyIp(copyIp)
    {
        mSocket.bind(QHostAddress(from));
        mSocket.connectToHost(QHostAddress(copyIp), 7001);
    }
    bool connected() { return mSocket.waitForConnected(TestTime::program(5000)); }
    // The next code the copy sends; "" when none comes within ms.
    QByteArray code(int ms = TestTime::program(5000))
    {
        QElapsedTimer t;
        t.start();
        while (mSocket.bytesAvailable() < 3 && t.elapsed() < ms &&
               mSocket.state() == QAbstractSocket::ConnectedState)
            mSocket.waitForReadyRead(int(std::max<qint64>(1, ms - t.elapsed())));
        return mSocket.read(3);
    }
    bool closedWithin(int ms)
    {
        return mSocket.state() == QAbstractSocket::UnconnectedState ||
               mSocket.waitForDisconnected(ms);
    }
    void send(const QByteArray &bytes)
    {
        mSocket.write(bytes);
        mSocket.waitForBytesWritten(TestTime::program(5000));
    }
    // Says who it is and announces a transfer; "" when the copy asks for the
    // first header, else what went wrong.
    QByteArray open(qint64 size)
    {
        if (code() != "UDT")
            return "no greeting";
        send("UDT^PEERUSER^PEER^SALES^^MALE^");
        if (code() != "ACT")
            return "not accepted";
        send("TRS^" + mCopyIp.toLatin1() + "^1^" + QByteArray::number(size));
        if (code() != "RQH")
            return "no header asked";
        return {};
    }
    // Opens a transfer and offers one item header; the answer to it.
    QByteArray offer(const QByteArray &kind, const QByteArray &name, qint64 size)
    {
        if (const QByteArray failed = open(size); !failed.isEmpty())
            return failed;
        return header(kind, name, size);
    }
    // One more item header on the open transfer; the answer to it ("" for a
    // file, which waits for the user).
    QByteArray header(const QByteArray &kind, const QByteArray &name, qint64 size)
    {
        send("TBT^" + kind + '^' + name + '^' + QByteArray::number(size));
        return kind == "File" ? QByteArray() : code();
    }

private:
    QString mCopyIp;
    QTcpSocket mSocket;
};

} // namespace ProcessPeer
