#include "core/PluginLink.h"

#include "core/CoreLog.h"

#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/UserOptions.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

const char kSeparatorByte = char(0x81);

// The end of the first whole record in data (just after its last separator),
// or -1 while the record is not complete.
qsizetype RecordEnd(const QByteArray &data)
{
    qsizetype at = -1;
    for (int i = 0; i < kMessageFields; ++i) {
        at = data.indexOf(kSeparatorByte, at + 1);
        if (at < 0)
            return -1;
    }
    return at + 1;
}

QString TrueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

PluginLink::PluginLink(AppContext &ctx)
    : mCtx(ctx)
    , mListener(new QTcpServer(this))
{
    connect(mListener, &QTcpServer::newConnection, this, &PluginLink::wnsPlugIn_ConnectionRequest);
    mFirstRequest.setSingleShot(true);
    mFirstRequest.setInterval(kFirstRequestMs);
    connect(&mFirstRequest, &QTimer::timeout, this, [this] {
        qCWarning(lcCore, "add-in connection closed: it asked for nothing within %d ms",
                  kFirstRequestMs);
        releaseConnection();
    });
    mMomentToAsk.setSingleShot(true);
    mMomentToAsk.setInterval(kAskMs);
    connect(&mMomentToAsk, &QTimer::timeout, this, &PluginLink::wnsPlugIn_ConnectionRequest);
}

PluginLink::~PluginLink() = default;

QString PluginLink::Greeting()
{
    return QStringLiteral("HLO;Velmora");
}

bool PluginLink::isListening() const
{
    return mListener->isListening();
}

void PluginLink::StartPlugin(bool checkOutlook)
{
    if (!mCtx.UserOpt || !mCtx.UserOpt->PlugInChecked())
        return;
    // The add-in lives inside the mail program: one that is connected shows
    // that program runs, and it loads a newly registered add-in only when it
    // starts again.
    const bool outlookRuns = mCtx.PluginConnected;
    StopPlugin();
    // The add-in runs beside the program on this computer: nobody else may
    // reach the port. A port already taken leaves the link off.
    mListener->listen(mCtx.endpoints.pluginListenAddress(), kPort);
    if (checkOutlook && outlookRuns)
        mCtx.prompt().notify(
            QStringLiteral("Please restart Microsoft Outlook for Velmora plugin functioning!"),
            QStringLiteral("Velmora"), PromptService::Icon::Information);
}

void PluginLink::StopPlugin()
{
    releaseConnection();
    mListener->close();
}

void PluginLink::releaseConnection()
{
    mFirstRequest.stop();
    mMomentToAsk.stop();
    mCtx.PluginConnected = false;
    mPending.clear();
    if (!mConnection)
        return;
    QTcpSocket *socket = mConnection;
    mConnection = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    // The place is free: a connection that waits for it takes it.
    takeUpWaiting();
}

void PluginLink::takeUpWaiting()
{
    QMetaObject::invokeMethod(this, &PluginLink::wnsPlugIn_ConnectionRequest, Qt::QueuedConnection);
}

void PluginLink::wnsPlugIn_ConnectionRequest()
{
    // Connections not yet taken wait in the listener's queue, which is
    // bounded; past it the system holds them back.
    while (mListener->hasPendingConnections()) {
        // A connection in its moment to ask keeps newcomers waiting; the
        // moment's end, or its first request, brings them back here.
        if (mConnection && !mCtx.PluginConnected && mMomentToAsk.isActive())
            return;
        QTcpSocket *socket = mListener->nextPendingConnection();
        // Only from this computer, and one add-in at a time: one that has
        // asked keeps its place.
        if (!socket->peerAddress().isLoopback()) {
            refuse(socket, "not from this computer");
            continue;
        }
        if (mConnection && mCtx.PluginConnected) {
            refuse(socket, "one is already connected");
            continue;
        }
        if (mConnection) {
            qCInfo(lcCore, "add-in connection closed: it asked for nothing, and another came");
            releaseConnection();
        }
        accept(socket);
    }
}

void PluginLink::refuse(QTcpSocket *socket, const char *why)
{
    if (!mRefusalLogged)
        qCWarning(lcCore, "add-in connection from %s refused: %s",
                  qUtf8Printable(socket->peerAddress().toString()), why);
    mRefusalLogged = true;
    socket->abort();
    socket->deleteLater();
}

void PluginLink::accept(QTcpSocket *socket)
{
    mConnection = socket;
    mRefusalLogged = false;
    connect(socket, &QTcpSocket::readyRead, this, &PluginLink::wnsPlugIn_DataArrival);
    connect(socket, &QTcpSocket::disconnected, this, &PluginLink::wnsPlugIn_Close);
    connect(socket, &QTcpSocket::errorOccurred, this, &PluginLink::wnsPlugIn_Error);
    socket->write(mCtx.wireCodePage().fromUnicode(Greeting()));
    // What the add-in does not read waits here, not in the kernel's
    // buffers, where it could not be counted.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
    // Connected, not yet the add-in: that it is once it asks.
    mFirstRequest.start();
    mMomentToAsk.start();
}

void PluginLink::wnsPlugIn_DataArrival()
{
    if (!mConnection)
        return;
    mPending += mConnection->readAll();
    // The stream has no framing of its own: what one read brings is taken as
    // one record, ending at its ninth separator; the rest of that read is
    // not used. A record not yet whole waits for the next read.
    const qsizetype end = RecordEnd(mPending);
    if (end > 0) {
        const QString text = mCtx.wireCodePage().toUnicode(QByteArrayView(mPending).first(end));
        mPending.clear();
        HandlePluginMessage(text);
        return;
    }
    if (mPending.size() > kMaxPending) {
        qCWarning(lcCore, "add-in connection closed: a record longer than %lld bytes",
                  qlonglong(kMaxPending));
        releaseConnection();
    }
}

void PluginLink::wnsPlugIn_Close()
{
    releaseConnection();
}

void PluginLink::wnsPlugIn_Error(QAbstractSocket::SocketError error)
{
    // The add-in closing its end is a close, not an error.
    if (error == QAbstractSocket::RemoteHostClosedError || !mConnection)
        return;
    // The connection is closed but keeps its place: no other add-in is
    // taken until the link is started again or stopped (or, for one that
    // never asked, until its time for the first request has run out or
    // another connects).
    mConnection->disconnect(this);
    mConnection->abort();
    mPending.clear();
}

void PluginLink::HandlePluginMessage(const QString &text)
{
    MessageRecord record;
    QString separator = mCtx.MessageSeparator;
    ParseMessage(text, record, separator);
    if (record.f0.compare(QLatin1String("ULT"), Qt::CaseInsensitive) != 0)
        return;
    if (!mCtx.PluginConnected) {
        mFirstRequest.stop();
        mMomentToAsk.stop();
        mCtx.PluginConnected = true;
        // Those that waited for the place will not get it.
        takeUpWaiting();
    }
    const QString list = BuildPluginUserList();
    if (list.isEmpty())
        return;
    record.f0 = QStringLiteral("ULT");
    record.f1 = list;
    SendPluginMsg(record);
}

QString PluginLink::BuildPluginUserList() const
{
    QString list;
    for (const UserPtr &user : mCtx.Users.values()) {
        list += QStringLiteral(";ULT");
        for (const QString &field :
             {user->Hostname(), user->HostIp, user->Username(), user->NickName(), user->GroupName,
              user->UserStatus, user->UserGender, TrueFalse(user->FilterUser())})
            list += QLatin1Char('|') + field;
    }
    return list;
}

void PluginLink::SendPluginMsg(const MessageRecord &record)
{
    if (!mCtx.PluginConnected || !mConnection ||
        mConnection->state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray data = mCtx.wireCodePage().fromUnicode(BuildMessage(record));
    if (mConnection->bytesToWrite() + data.size() > kMaxUnwritten) {
        releaseConnection();
        return;
    }
    mConnection->write(data);
}
