#include "transfer/SendSession.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/OfflineQueue.h"
#include "core/UserDirectory.h"
#include "platform/RegularFile.h"
#include "transfer/TransferSocket.h"

#include <QFileInfo>
#include <QTcpSocket>

#include <sys/socket.h>

namespace P = ItemTransferProtocol;
namespace {

const QString kFileTitle = QStringLiteral("File Transfer");
const QString kMessageTitle = QStringLiteral("Message Transfer");

} // namespace

SendSession::SendSession(AppContext &ctx, SendTurns *turns, const Limits &limits, QObject *parent)
    : QObject(parent)
    , mCtx(ctx)
    , mTurns(turns)
{
    mProgressTimer.setInterval(kProgressIntervalMs);
    connect(&mProgressTimer, &QTimer::timeout, this, &SendSession::followFileSender);
    mAnswerWait.setSingleShot(true);
    mAnswerWait.setInterval(limits.answerMs);
    connect(&mAnswerWait, &QTimer::timeout, this, &SendSession::offerUnanswered);
}

SendSession::SendSession(AppContext &ctx, SendTurns *turns, QObject *parent)
    : SendSession(ctx, turns, Limits(), parent)
{}

SendSession::~SendSession()
{
    stopFileSender();
    mFile.close();
    if (mTurns && mTicket)
        mTurns->release(mTicket);
}

bool SendSession::isOffline() const
{
    return mMode == P::kOfflineMode;
}

QString SendSession::displayName() const
{
    return ModCommon::ProperCase(UserDirectory::GetUserDisplayName(mCtx, mHost));
}

void SendSession::start(const QString &host, const QString &user, const QString &mode,
                        const QString &request)
{
    if (mSocket || mWaiting || mEnded)
        return;
    mHost = host;
    mUser = user;
    mMode = mode;
    mRequest = P::ParseTransferRequest(request);
    mBytesSent = 0;
    mItemCounter = 0;
    // The file is looked at as it will be sent: a FIFO or a device is
    // refused before anything goes to the peer.
    if (mRequest.kind == P::kFileKind && !openItem())
        return;
    mTotalBytes = mFile.isOpen() ? mFile.size() : totalSize();
    // It is opened again when the receiver asks for it: a send that waits
    // for its turn holds no descriptor meanwhile.
    mFile.close();
    if (mTotalBytes > P::kMaxItemSize) {
        tellTooLarge();
        end();
        return;
    }
    if (!mTurns) {
        connectNow();
        return;
    }
    mWaiting = true;
    QPointer<SendSession> self(this);
    mTicket = mTurns->ask(mHost, [self] {
        if (self && self->mWaiting)
            self->connectNow();
    });
    if (mWaiting)
        emit waitingForTurn();
}

void SendSession::connectNow()
{
    mWaiting = false;
    emit connecting(mHost);

    mSocket = new QTcpSocket(this);
    connect(mSocket, &QTcpSocket::readyRead, this, &SendSession::readSocket);
    connect(mSocket, &QTcpSocket::errorOccurred, this, &SendSession::socketError);
    connect(mSocket, &QTcpSocket::bytesWritten, this, [this] {
        if (mSendingBlocks && !mFileSender && !mEnded)
            startFileSender();
    });
    const QHostAddress &local = mCtx.endpoints.bindAddress;
    if (local != QHostAddress::Any && local != QHostAddress::AnyIPv4)
        mSocket->bind(local);
    mSocket->connectToHost(mHost, P::kPort);
}

bool SendSession::openItem()
{
    switch (RegularFile::OpenForReading(itemPath(), mFile)) {
    case RegularFile::Opened::Yes:
        return true;
    case RegularFile::Opened::Missing:
        return true;
    case RegularFile::Opened::NotRegular:
        tellNotRegular();
        if (mSocket)
            send(P::kBreak);
        end();
        return false;
    }
    return false;
}

QString SendSession::itemPath() const
{
    if (!isOffline())
        return ModCommon::JoinPath(mRequest.folderOrContent, mRequest.name);
    const QString folder = UserDirectory::GetContactFolder(mCtx, mUser, mHost);
    return OfflineQueue::FindCopy(folder, mRequest.name);
}

qint64 SendSession::totalSize() const
{
    if (mRequest.kind != P::kFileKind)
        return mCtx.wireCodePage().fromUnicode(mRequest.folderOrContent).size();
    const QString path = itemPath();
    const QFileInfo info(path);
    return path.isEmpty() || !info.isFile() ? 0 : info.size();
}

void SendSession::updateProgress()
{
    if (mTotalBytes <= 0)
        return;
    const qint64 percent = qRound64(double(mBytesSent) / double(mTotalBytes) * 100.0);
    if (percent <= 100 && percent != mShownPercent) {
        mShownPercent = int(percent);
        emit progress(int(percent));
    }
}

qint64 SendSession::itemBytesSent() const
{
    return mFileSender ? mFileSender->sent() : mItemBytesSent;
}

QString SendSession::requestFileName() const
{
    return mRequest.kind == P::kFileKind ? mRequest.name : QString();
}

void SendSession::send(const QByteArray &message)
{
    if (!mSocket)
        return;
    mSocket->write(message);
    mBytesSent += message.size();
    updateProgress();
}

void SendSession::readSocket()
{
    mInbox.append(mSocket->readAll());
    readCodes();
}

void SendSession::readCodes()
{
    // Every code the receiver sends is three letters: codes that arrive
    // together are taken one by one.
    while (!mEnded && mInbox.size() >= P::kCodeLength) {
        const QByteArray code = mInbox.left(P::kCodeLength);
        mInbox.remove(0, P::kCodeLength);
        handleCode(code);
    }
}

void SendSession::handleCode(const QByteArray &code)
{
    if (code == P::kGreeting) {
        send(P::IdentityMessage(mCtx));
    } else if (code == P::kAccepted) {
        send(P::TransferHeader(mCtx.CurrentUser->HostIp, mTotalBytes));
    } else if (code == P::kRequestHeader) {
        sendNextItem();
        if (mEnded)
            return;
        emit status(QStringLiteral("Sending file : ") + requestFileName() +
                    QStringLiteral("\r\nWaiting for acceptance of the receiver..."));
        mShownPercent = 0;
        emit progress(0);
    } else if (code == P::kRequestData) {
        mAnswerWait.stop();
        if (mItemKind == P::kFileKind)
            sendFileChunks();
        else if (!mItemKind.isEmpty())
            send(mCtx.wireCodePage().fromUnicode(mContent));
    } else if (code == P::kItemDone) {
        // The receiver has every byte: the sender has said all it had to.
        if (mSendingBlocks)
            fileSenderEnded(FileSender::Outcome::Sent);
        mFile.close();
        if (isOffline())
            deleteOfflineCopy();
        sendNextItem();
    } else if (code == P::kBreak) {
        const QString name = requestFileName();
        if (!name.isEmpty())
            mCtx.prompt().notify(displayName() + QStringLiteral(" has canceled receiving ") +
                                     QStringLiteral("of file : ") + name,
                                 kFileTitle, PromptService::Icon::Information);
        else
            mCtx.prompt().notify(displayName() +
                                     QStringLiteral(" has canceled receiving operation."),
                                 kMessageTitle, PromptService::Icon::Information);
        if (isOffline()) {
            mFile.close();
            deleteOfflineCopy();
        }
        end();
    } else if (code == P::kRefused) {
        const bool file = mRequest.kind == P::kFileKind;
        mCtx.prompt().notify(displayName() +
                                 (file ? QStringLiteral(" has restricted file transfer! ")
                                       : QStringLiteral(" has restricted message transfer! ")) +
                                 QStringLiteral("Please get permission to that user!"),
                             file ? kFileTitle : kMessageTitle, PromptService::Icon::Information);
        if (isOffline()) {
            mFile.close();
            deleteOfflineCopy();
        }
        end();
    }
}

void SendSession::sendNextItem()
{
    ++mItemCounter;
    if (mItemCounter >= 2) {
        send(P::kQuit);
        end();
        return;
    }
    mItemKind = mRequest.kind;
    if (mItemKind != P::kFileKind) {
        mContent = mRequest.folderOrContent;
        mItemSize = mCtx.wireCodePage().fromUnicode(mContent).size();
    } else {
        if (!openItem())
            return;
        if (!mFile.isOpen()) {
            end();
            return;
        }
        mItemSize = mFile.size();
        if (mItemSize > P::kMaxItemSize) {
            tellTooLarge();
            send(P::kBreak);
            end();
            return;
        }
    }
    mItemBytesSent = 0;
    send(P::ItemHeader(mItemKind, mRequest.name, mItemSize, mCtx.wireCodePage()));
    // A file waits for the receiving user; other items are taken at once.
    if (mItemKind == P::kFileKind)
        mAnswerWait.start();
    emit status(QStringLiteral("Sending %1 of 1").arg(mItemCounter));
}

void SendSession::sendFileChunks()
{
    if (mSendingBlocks || mItemBytesSent > 0)
        return;
    if (mItemSize == 0) {
        mFile.close();
        // Nothing goes over the wire, so the copy has been delivered all the same.
        if (isOffline())
            deleteOfflineCopy();
        sendNextItem();
        return;
    }
    mSendingBlocks = true;
    // The blocks go behind whatever the socket still holds of the dialogue.
    if (mSocket && mSocket->bytesToWrite() == 0)
        startFileSender();
}

void SendSession::startFileSender()
{
    // The blocks go out in the order of the file, each of 4000 bytes but the
    // last, and the receiver takes them as they come: the sender's thread hands
    // the whole file to the system, which copies it to the connection as fast
    // as the receiver reads.
    mFileSender = new FileSender(int(mSocket->socketDescriptor()), mFile.handle(), mItemSize, this);
    connect(mFileSender, &FileSender::ended, this, &SendSession::fileSenderEnded);
    if (!mFileSender->start()) {
        stopFileSender();
        send(P::kBreak);
        unreadable();
        return;
    }
    mProgressTimer.start();
}

void SendSession::followFileSender()
{
    if (!mFileSender)
        return;
    const qint64 sent = mFileSender->sent();
    mBytesSent += sent - mItemBytesSent;
    mItemBytesSent = sent;
    updateProgress();
}

void SendSession::fileSenderEnded(FileSender::Outcome outcome)
{
    if (!mSendingBlocks || mEnded)
        return;
    if (outcome == FileSender::Outcome::Unreadable) {
        stopFileSender();
        unreadable();
        return;
    }
    if (outcome != FileSender::Outcome::Sent) {
        stopFileSender();
        if (!peerHadLastWord())
            socketError();
        return;
    }
    stopFileSender();
    mSendingBlocks = false;
    mItemBytesSent = mItemSize;
    mBytesSent = mTotalBytes;
    updateProgress();
    mFile.close();
}

void SendSession::stopFileSender()
{
    mProgressTimer.stop();
    if (!mFileSender)
        return;
    // It may be the one telling: it goes once its signal is over.
    mFileSender->disconnect(this);
    mFileSender->stop();
    mFileSender->deleteLater();
    mFileSender = nullptr;
}

void SendSession::unreadable()
{
    // Telling the receiver the item is over would leave him a short file
    // that looks whole; the file sender has told him the transfer broke off
    // instead.
    mFile.close();
    mCtx.prompt().notify(QStringLiteral("File : ") + mRequest.name +
                             QStringLiteral(" could not be read. The transfer was stopped."),
                         kFileTitle, PromptService::Icon::Information);
    end();
}

void SendSession::deleteOfflineCopy()
{
    if (mRequest.kind != P::kFileKind && mItemKind.isEmpty())
        return;
    const QString folder = UserDirectory::GetContactFolder(mCtx, mUser, mHost);
    const QString path = OfflineQueue::FindCopy(folder, mRequest.name);
    if (path.isEmpty())
        return;
    QFile copy(path);
    copy.setPermissions(copy.permissions() | QFileDevice::WriteOwner);
    copy.remove();
    OfflineQueue::ForgetAddressWhenNoCopies(mCtx, folder);
}

void SendSession::tellTooLarge()
{
    mCtx.prompt().notify(QStringLiteral("File : ") + mRequest.name +
                             QStringLiteral(" is 2 GB or larger and cannot be sent."),
                         kFileTitle, PromptService::Icon::Information);
}

void SendSession::offerUnanswered()
{
    if (mEnded || mSendingBlocks)
        return;
    const QString name = displayName();
    mCtx.prompt().notify((name.isEmpty() ? mHost : name) +
                             QStringLiteral(" did not answer the offer of file : ") +
                             mRequest.name + QStringLiteral(". It was not sent."),
                         kFileTitle, PromptService::Icon::Information);
    // A queued copy stays for the next time the user comes on line.
    send(P::kBreak);
    end();
}

void SendSession::cancel()
{
    if (mEnded)
        return;
    if (mWaiting) {
        // Nothing has gone to the peer yet.
        if (isOffline()) {
            mFile.close();
            deleteOfflineCopy();
        }
        end();
        return;
    }
    if (mSendingBlocks && mFileSender) {
        // The block in progress goes out whole and the cancel follows it, on
        // the file sender's own time: it outlives this session, which ends now.
        mProgressTimer.stop();
        FileSender *sender = mFileSender.data();
        mFileSender = nullptr;
        sender->disconnect(this);
        if (sender->cancel()) {
            mSenderGoesOn = true;
            sender->setParent(&mCtx.lifetime());
            connect(sender, &FileSender::ended, sender, &QObject::deleteLater);
            end();
            return;
        }
        sender->deleteLater();
    }
    if (mItemCounter <= 1) {
        send(P::kBreak);
        if (isOffline()) {
            mFile.close();
            deleteOfflineCopy();
        }
    }
    end();
}

bool SendSession::peerHadLastWord()
{
    if (mEnded || !mSocket)
        return mEnded;
    mInbox.append(mSocket->readAll());
    // What the socket object has not fetched yet is still with the system,
    // which hands it out before it tells of the broken connection.
    const int fd = int(mSocket->socketDescriptor());
    char bytes[512];
    for (ssize_t got = 0; fd >= 0;) {
        got = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got <= 0)
            break;
        mInbox.append(bytes, got);
    }
    readCodes();
    return mEnded;
}

void SendSession::tellNotRegular()
{
    mCtx.prompt().notify(QStringLiteral("File : ") + mRequest.name +
                             QStringLiteral(" is not a regular file (a pipe or a device) and "
                                            "cannot be sent."),
                         kFileTitle, PromptService::Icon::Information);
}

void SendSession::socketError()
{
    if (mEnded)
        return;
    // A cancel that came with the broken connection is told as the cancel.
    if (peerHadLastWord())
        return;
    mCtx.prompt().notify(QStringLiteral("Destination host not reachable ") +
                             ModCommon::ProperCase(mUser) + QLatin1Char('@') +
                             ModCommon::ProperCase(mHost),
                         QStringLiteral("Send error"), PromptService::Icon::Critical);
    mFile.close();
    if (mSocket)
        mSocket->abort();
    end();
}

void SendSession::end()
{
    if (mEnded)
        return;
    mEnded = true;
    mWaiting = false;
    mSendingBlocks = false;
    mAnswerWait.stop();
    stopFileSender();
    mFile.close();
    // The turn is given on once the receiver's system has acknowledged all
    // this end sent, its goodbye included: the goodbye is then his to read
    // ahead of the next connection, whether he closes his end or keeps it
    // open while his window shows the result.
    QPointer<SendTurns> turns = mTurns;
    const SendTurns::Ticket ticket = std::exchange(mTicket, 0);
    TransferSocket::CloseWhenPeerDoes(mSocket, mCtx.lifetime(), !mSenderGoesOn, [turns, ticket] {
        if (turns && ticket)
            turns->release(ticket);
    });
    mSocket = nullptr;
    emit finished();
}
