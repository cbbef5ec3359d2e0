#pragma once

#include "core/AppContext.h"
#include "core/ProgramStart.h"
#include "core/ReceivedItemStore.h"
#include "core/frmStart.h"
#include "settings/frmUserOpt.h"
#include "support/TestTime.h"
#include "transfer/ReceiveSession.h"
#include "transfer/SendSession.h"
#include "transfer/TransferSubsystem.h"
#include "transfer/frmReceive.h"
#include "transfer/frmSend.h"

#include "support/TestCopy.h"
#include "support/TestNetwork.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

// Keeps what the receive window hands on, kind by kind.
class RecordingItemStore : public ReceivedItemStore
{
public:
    bool ImportContacts(const QString &text) override { return keep("Contact:" + text); }
    bool ImportAppointment(const QString &text) override { return keep("Calendar:" + text); }
    bool SaveJournalDetails(const QString &text) override { return keep("Journal:" + text); }
    bool ImportTask(const QString &text) override { return keep("Task:" + text); }
    bool ImportNote(const QString &text) override { return keep("Note:" + text); }
    bool ImportReceivedMail(const QString &path, const QString &senderAddress) override
    {
        QFile mail(path);
        mail.open(QIODevice::ReadOnly);
        return keep("Message:" + QString::fromLatin1(mail.readAll()) + "|" + senderAddress);
    }
    bool keep(const QString &item)
    {
        items << item;
        return stores;
    }
    // False: every item fails to be stored.
    bool stores = true;
    QStringList items;
};

// A running copy whose transfer windows are the real ones.
class TransferTestCopy
{
public:
    TransferTestCopy(int host, const QString &user, const QList<int> &others = {}, int codePage = 0)
    {
        TestCopy::Options o;
        o.codePage = codePage;
        o.hostNumber = host;
        o.logOnName = user;
        for (int h : QList<int>{host} + others)
            o.broadcastTargets << TestNetwork::hostAddress(h);
        copy = std::make_unique<TestCopy>(o);
        transfer = std::make_unique<TransferSubsystem>(copy->ctx());
        copy->ctx().setWindowFactory(transfer.get());
        copy->ctx().ItemStore = &store;
        started = ModCommon::Main(copy->ctx());
    }
    ~TransferTestCopy()
    {
        if (started)
            copy->ctx().startForm->Form_Unload();
        transfer.reset();
        copy->ctx().setWindowFactory(nullptr);
        copy->ctx().ItemStore = nullptr;
    }

    AppContext &ctx() { return copy->ctx(); }
    QString ip() const { return copy->address().toString(); }
    QString receivedFolder() { return frmReceive::ReceivedFolder(ctx()); }
    // Every file in the received folder, part files included.
    QStringList receivedFiles() { return QDir(receivedFolder()).entryList(QDir::Files); }

    template<typename W> QList<W *> windows()
    {
        QList<W *> out;
        for (const QPointer<QWidget> &w : ctx().PopWindows.values()) {
            if (auto *window = qobject_cast<W *>(w.data()))
                out << window;
        }
        return out;
    }
    // The receive window that offers a file, once there is one.
    frmReceive *offer()
    {
        for (frmReceive *w : windows<frmReceive>()) {
            if (w->cmdHide->text() == QLatin1String("&Accept"))
                return w;
        }
        return nullptr;
    }

    std::unique_ptr<TestCopy> copy;
    std::unique_ptr<TransferSubsystem> transfer;
    RecordingItemStore store;
    bool started = false;
};

// What a transfer window's status shows, or that the window has closed
// itself: a row whose window goes fails on this text instead of reading
// freed memory and taking every later test down with it.
template<typename Window> QString statusOf(const QPointer<Window> &window)
{
    return window ? window->lblTransferMsg->text() : QStringLiteral("(the window closed itself)");
}

// Writes a file of n bytes whose content shows any shift or loss.
inline QByteArray patternBytes(qint64 n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One end of the dialogue played by the test: what arrived, and a way to
// wait for more.
class ScriptedPeer : public QObject
{
public:
    QTcpSocket *socket = nullptr;
    QByteArray received;

    void attach(QTcpSocket *s)
    {
        socket = s;
        connect(s, &QTcpSocket::readyRead, this, [this] { received += socket->readAll(); });
    }
    // Waits until what arrived ends with the bytes (the answer to the last message).
    bool expect(const QByteArray &bytes, int ms = 5000)
    {
        // A bound on what the copy does: it shares a loaded machine.
        return QTest::qWaitFor([&] { return received.endsWith(bytes); }, TestTime::program(ms));
    }
    bool closed(int ms = 5000)
    {
        return QTest::qWaitFor(
            [&] { return !socket || socket->state() == QAbstractSocket::UnconnectedState; },
            TestTime::program(ms));
    }
    void send(const QByteArray &bytes)
    {
        socket->write(bytes);
        socket->flush();
    }
};

// Receive sessions without a window, for a copy: each connection to the
// transfer port of an address of the test's own is served by a session in the
// copy's context, as the copy's own listener would hand it to a window.
class SessionHost : public QObject
{
public:
    SessionHost(TransferTestCopy &copy, int host, ReceiveQuota::Limits limits = {})
        : address(TestNetwork::hostAddress(host))
        , quota(copy.ctx().clock(), limits)
    {
        server.listen(address, frmStart::kFtpPort);
        connect(&server, &QTcpServer::newConnection, this, [this, &copy] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                auto *session = new ReceiveSession(copy.ctx(), quota, timing, this);
                connect(session, &ReceiveSession::finished, session, &QObject::deleteLater);
                connect(session, &ReceiveSession::fileTransferDone, this,
                        [this, session] { done << session->receivedName(); });
                sessions << session;
                session->attach(socket);
                socket->write("UDT");
            }
        });
    }
    // Sessions still running.
    int live()
    {
        sessions.removeAll(nullptr);
        return int(sessions.size());
    }
    // The session whose file waits for the user's answer.
    ReceiveSession *offer()
    {
        for (const QPointer<ReceiveSession> &s : std::as_const(sessions)) {
            if (s && s->offered())
                return s;
        }
        return nullptr;
    }
    ReceiveSession *first()
    {
        live();
        return sessions.value(0);
    }

    QHostAddress address;
    ReceiveQuota quota;
    // Read as each session begins.
    ReceiveIdleWatch::Limits timing;
    QTcpServer server;
    QList<QPointer<ReceiveSession>> sessions;
    // The names of the files whose transfers ended whole.
    QStringList done;
};

// A sender from outside: connects to a copy's transfer port from its own address.
class ScriptedSender : public ScriptedPeer
{
public:
    explicit ScriptedSender(int host)
        : mAddress(TestNetwork::hostAddress(host))
    {}

    bool connectTo(TransferTestCopy &to) { return connectTo(to.copy->address()); }
    bool connectTo(const SessionHost &to) { return connectTo(to.address); }
    bool connectTo(const QHostAddress &to)
    {
        attach(new QTcpSocket(this));
        socket->bind(mAddress);
        socket->connectToHost(to, frmStart::kFtpPort);
        return expect("UDT");
    }
    // Greeting, identity, transfer header: ready for the first item header.
    template<typename To> bool openTransfer(To &to, const QByteArray &user = "MALLORY")
    {
        if (!connectTo(to))
            return false;
        send("UDT^" + user + "^EVILPC^OTHERS^Mal^MALE^");
        if (!expect("ACT"))
            return false;
        send("TRS^" + mAddress.toString().toLatin1() + "^1^0");
        return expect("RQH");
    }
    QString ip() const { return mAddress.toString(); }

private:
    QHostAddress mAddress;
};
