#include "core/PluginLink.h"

#include "core/CoreLog.h"

#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/RepeatedWarnings.h"
#include "core/UserOptions.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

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
    mAskTimer.setSingleShot(true);
    connect(&mAskTimer, &QTimer::timeout, this, &PluginLink::closeOverdue);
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

QTcpSocket *PluginLink::heardConnection() const
{
    if (mConnection || mWaiting.empty())
        return mConnection;
    return mWaiting.back().socket;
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
    dropAllWaiting();
    releaseConnection();
    mListener->close();
}

void PluginLink::releaseConnection()
{
    mCtx.PluginConnected = false;
    mPending.clear();
    if (!mConnection)
        return;
    QTcpSocket *socket = mConnection;
    mConnection = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void PluginLink::wnsPlugIn_ConnectionRequest()
{
    // Connections not yet taken wait in the listener's queue; each is taken
    // at once.
    while (mListener->hasPendingConnections()) {
        QTcpSocket *socket = mListener->nextPendingConnection();
        // Only from this computer, and one add-in at a time: one that has
        // asked keeps its place.
        if (!socket->peerAddress().isLoopback())
            refuse(socket, "not from this computer");
        else if (mConnection)
            refuse(socket, "one is already connected");
        else
            greet(socket);
    }
}

void PluginLink::refuse(QTcpSocket *socket, const char *why)
{
    if (mCtx.Warnings) {
        const QByteArray what = QByteArray("add-in connection refused: ") + why;
        mCtx.Warnings->warn(lcCore, what.constData(),
                            QStringLiteral("from ") + socket->peerAddress().toString());
    }
    socket->abort();
    socket->deleteLater();
}

void PluginLink::greet(QTcpSocket *socket)
{
    // The one that has waited longest has had the most time to ask.
    if (mWaiting.size() >= size_t(kMaxWaiting))
        dropWaiting(mWaiting.front().socket, "more connections came that asked for nothing");
    mWaiting.push_back({socket, {}, QDeadlineTimer(kFirstRequestMs)});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { waitingRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this,
            [this, socket] { dropWaiting(socket, nullptr); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket] { dropWaiting(socket, nullptr); });
    socket->write(mCtx.wireCodePage().fromUnicode(Greeting()));
    // What the add-in does not read waits here, not in the kernel's
    // buffers, where it could not be counted.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
    if (!mAskTimer.isActive())
        mAskTimer.start(kFirstRequestMs);
}

std::deque<PluginLink::Waiting>::iterator PluginLink::findWaiting(const QTcpSocket *socket)
{
    return std::find_if(mWaiting.begin(), mWaiting.end(),
                        [socket](const Waiting &w) { return w.socket == socket; });
}

void PluginLink::waitingRead(QTcpSocket *socket)
{
    const auto it = findWaiting(socket);
    if (it == mWaiting.end())
        return;
    it->pending += socket->readAll();
    const qsizetype end = RecordEnd(it->pending);
    if (end < 0) {
        if (it->pending.size() > kMaxRequest)
            dropWaiting(socket, "a first record longer than its bound");
        return;
    }
    const QString text = mCtx.wireCodePage().toUnicode(QByteArrayView(it->pending).first(end));
    it->pending.clear();
    MessageRecord record;
    QString separator = mCtx.MessageSeparator;
    ParseMessage(text, record, separator);
    // Any other record is ignored, and the connection still waits to ask.
    if (record.f0.compare(QLatin1String("ULT"), Qt::CaseInsensitive) != 0)
        return;
    // The first to ask is the add-in; the others that wait will not get the place.
    mWaiting.erase(it);
    socket->disconnect(this);
    dropAllWaiting();
    mConnection = socket;
    mCtx.PluginConnected = true;
    connect(socket, &QTcpSocket::readyRead, this, &PluginLink::wnsPlugIn_DataArrival);
    connect(socket, &QTcpSocket::disconnected, this, &PluginLink::wnsPlugIn_Close);
    connect(socket, &QTcpSocket::errorOccurred, this, &PluginLink::wnsPlugIn_Error);
    HandlePluginMessage(text);
    // What came behind the request in the same read is not used; what comes
    // later is the add-in's next record.
}

void PluginLink::dropWaiting(QTcpSocket *socket, const char *why)
{
    const auto it = findWaiting(socket);
    if (it == mWaiting.end())
        return;
    mWaiting.erase(it);
    if (why && mCtx.Warnings) {
        const QByteArray what = QByteArray("add-in connection closed: ") + why;
        mCtx.Warnings->warn(lcCore, what.constData(),
                            QStringLiteral("from ") + socket->peerAddress().toString());
    }
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (mWaiting.empty())
        mAskTimer.stop();
}

void PluginLink::dropAllWaiting()
{
    while (!mWaiting.empty())
        dropWaiting(mWaiting.front().socket, nullptr);
}

void PluginLink::closeOverdue()
{
    while (!mWaiting.empty() && mWaiting.front().askBy.hasExpired())
        dropWaiting(mWaiting.front().socket, "it asked for nothing in time");
    if (!mWaiting.empty())
        mAskTimer.start(int(std::max<qint64>(1, mWaiting.front().askBy.remainingTime())));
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
    // taken until the link is started again or stopped.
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
