#include "transfer/frmSend.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/OfflineQueue.h"
#include "core/UserDirectory.h"
#include "core/WindowRegistry.h"
#include "platform/Cp1252.h"
#include "transfer/TransferSocket.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace P = ItemTransferProtocol;
namespace {

const QString kFileTitle = QStringLiteral("File Transfer");
const QString kMessageTitle = QStringLiteral("Message Transfer");

} // namespace

frmSend::frmSend(AppContext &ctx)
    : QWidget(nullptr, Qt::Window)
    , lblTransferMsg(new QLabel(QStringLiteral("Sending Messages....."), this))
    , pbrProgress(new QProgressBar(this))
    , cmdHide(new QPushButton(QStringLiteral("&Hide"), this))
    , cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
    , mCtx(ctx)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Sending Items - Velmora"));
    lblTransferMsg->setObjectName(QStringLiteral("lblTransferMsg"));
    lblTransferMsg->setTextFormat(Qt::PlainText);
    pbrProgress->setObjectName(QStringLiteral("pbrProgress"));
    cmdHide->setObjectName(QStringLiteral("cmdHide"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    pbrProgress->setRange(0, 100);
    pbrProgress->setValue(0);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdHide);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTransferMsg);
    layout->addWidget(pbrProgress);
    layout->addLayout(buttons);
    resize(360, 140);

    connect(cmdCancel, &QPushButton::clicked, this, &frmSend::cmdCancel_Click);
    connect(cmdHide, &QPushButton::clicked, this, &frmSend::cmdHide_Click);
    mPopKey = WindowRegistry::AddPopWindow(mCtx, this);
}

frmSend::~frmSend()
{
    WindowRegistry::RemovePopWindow(mCtx, mPopKey);
    CloseSendFile();
}

bool frmSend::isOffline() const
{
    return mCaller == P::kOfflineMode;
}

QString frmSend::displayName() const
{
    return ModCommon::ProperCase(UserDirectory::GetUserDisplayName(mCtx, mHost));
}

void frmSend::Start()
{
    if (wnsFtpSend) {
        wnsFtpSend->abort();
        wnsFtpSend->deleteLater();
    }
    mRequest = P::ParseTransferRequest(mSendFileDetails);
    mTotalBytes = ComputeTotalSize();
    mBytesSent = 0;
    mItemCounter = 0;
    pbrProgress->setRange(0, 100);
    if (mTotalBytes > P::kMaxItemSize) {
        tellTooLarge();
        endTransfer();
        return;
    }
    SetTransferStatus(mHost, 1);

    wnsFtpSend = new QTcpSocket(this);
    connect(wnsFtpSend, &QTcpSocket::readyRead, this, &frmSend::wnsFtpSend_DataArrival);
    connect(wnsFtpSend, &QTcpSocket::errorOccurred, this, &frmSend::wnsFtpSend_Error);
    connect(wnsFtpSend, &QTcpSocket::bytesWritten, this, &frmSend::wnsFtpSend_BytesWritten);
    const QHostAddress &local = mCtx.endpoints.bindAddress;
    if (local != QHostAddress::Any && local != QHostAddress::AnyIPv4)
        wnsFtpSend->bind(local);
    wnsFtpSend->connectToHost(mHost, P::kPort);
}

QString frmSend::itemPath() const
{
    if (!isOffline())
        return ModCommon::JoinPath(mRequest.folderOrContent, mRequest.name);
    const QString folder = UserDirectory::GetContactFolder(mCtx, mUser, mHost);
    return OfflineQueue::FindCopy(folder, mRequest.name);
}

qint64 frmSend::ComputeTotalSize() const
{
    if (mRequest.kind != P::kFileKind)
        return Cp1252::fromUnicode(mRequest.folderOrContent).size();
    const QString path = itemPath();
    const QFileInfo info(path);
    return path.isEmpty() || !info.isFile() ? 0 : info.size();
}

void frmSend::SetTransferStatus(const QString &msg, int code)
{
    if (code != 1) {
        lblTransferMsg->setText(msg);
        return;
    }
    lblTransferMsg->setText(QStringLiteral("Connecting to ") + msg);
    setWindowTitle(QStringLiteral("Sending to ") + displayName() + QStringLiteral(" - Velmora"));
    pbrProgress->setValue(0);
}

void frmSend::UpdateProgress(qint64 bytes)
{
    if (mTotalBytes <= 0)
        return;
    const qint64 percent = qRound64(double(bytes) / double(mTotalBytes) * 100.0);
    if (percent <= 100)
        pbrProgress->setValue(int(percent));
}

QString frmSend::GetRequestType() const
{
    return mRequest.kind;
}

QString frmSend::GetRequestFileName() const
{
    return mRequest.kind == P::kFileKind ? mRequest.name : QString();
}

void frmSend::SendSockdata(const QByteArray &lMsg)
{
    if (!wnsFtpSend)
        return;
    wnsFtpSend->write(lMsg);
    mBytesSent += lMsg.size();
    UpdateProgress(mBytesSent);
}

void frmSend::wnsFtpSend_DataArrival()
{
    mInbox.append(wnsFtpSend->readAll());
    // Every code the receiver sends is three letters: codes that arrive
    // together are taken one by one.
    while (!mEnded && mInbox.size() >= P::kCodeLength) {
        const QByteArray code = mInbox.left(P::kCodeLength);
        mInbox.remove(0, P::kCodeLength);
        handleCode(code);
    }
}

void frmSend::handleCode(const QByteArray &code)
{
    if (code == P::kGreeting) {
        SendSockdata(P::IdentityMessage(mCtx));
    } else if (code == P::kAccepted) {
        SendSockdata(P::TransferHeader(mCtx.CurrentUser->HostIp, mTotalBytes));
    } else if (code == P::kRequestHeader) {
        SendNextItem();
        if (mEnded)
            return;
        SetTransferStatus(QStringLiteral("Sending file : ") + GetRequestFileName() +
                              QStringLiteral("\r\nWaiting for acceptance of the receiver..."),
                          2);
        pbrProgress->setValue(0);
    } else if (code == P::kRequestData) {
        if (mItemKind == P::kFileKind)
            SendFileChunks();
        else if (!mItemKind.isEmpty())
            SendSockdata(Cp1252::fromUnicode(mStrdata));
    } else if (code == P::kItemDone) {
        CloseSendFile();
        if (isOffline())
            DeleteOfflineFile();
        SendNextItem();
    } else if (code == P::kBreak) {
        const QString name = GetRequestFileName();
        if (!name.isEmpty())
            mCtx.prompt().notify(displayName() + QStringLiteral(" has canceled receiving ") +
                                     QStringLiteral("of file : ") + name,
                                 kFileTitle, PromptService::Icon::Information);
        else
            mCtx.prompt().notify(displayName() +
                                     QStringLiteral(" has canceled receiving operation."),
                                 kMessageTitle, PromptService::Icon::Information);
        if (isOffline()) {
            CloseSendFile();
            DeleteOfflineFile();
        }
        endTransfer();
    } else if (code == P::kRefused) {
        const bool file = GetRequestType() == P::kFileKind;
        mCtx.prompt().notify(displayName() +
                                 (file ? QStringLiteral(" has restricted file transfer! ")
                                       : QStringLiteral(" has restricted message transfer! ")) +
                                 QStringLiteral("Please get permission to that user!"),
                             file ? kFileTitle : kMessageTitle, PromptService::Icon::Information);
        if (isOffline()) {
            CloseSendFile();
            DeleteOfflineFile();
        }
        endTransfer();
    }
}

void frmSend::SendNextItem()
{
    ++mItemCounter;
    if (mItemCounter >= 2) {
        SendSockdata(P::kQuit);
        endTransfer();
        return;
    }
    mItemKind = mRequest.kind;
    if (mItemKind != P::kFileKind) {
        mStrdata = mRequest.folderOrContent;
        mItemSize = Cp1252::fromUnicode(mStrdata).size();
    } else {
        CloseSendFile();
        mFile.setFileName(itemPath());
        if (mFile.fileName().isEmpty() ||
            !mFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            endTransfer();
            return;
        }
        mItemSize = mFile.size();
        if (mItemSize > P::kMaxItemSize) {
            tellTooLarge();
            SendSockdata(P::kBreak);
            endTransfer();
            return;
        }
    }
    mItemBytesSent = 0;
    SendSockdata(P::ItemHeader(mItemKind, mRequest.name, mItemSize, mCtx.wireCodePage()));
    SetTransferStatus(QStringLiteral("Sending %1 of 1").arg(mItemCounter), 2);
}

void frmSend::SendFileChunks()
{
    if (mSendingBlocks || mItemBytesSent > 0)
        return;
    if (mItemSize == 0) {
        CloseSendFile();
        // Nothing goes over the wire, so the copy has been delivered all the same.
        if (isOffline())
            DeleteOfflineFile();
        SendNextItem();
        return;
    }
    mSendingBlocks = true;
    sendBlocks();
}

void frmSend::wnsFtpSend_BytesWritten()
{
    if (mSendingBlocks && !mEnded)
        sendBlocks();
}

void frmSend::sendBlocks()
{
    // Whole blocks go to the socket one batch at a time, and the next batch
    // only once the system has taken the last whole: what waits in the
    // program is never more than the batch in progress, which a cancel
    // follows. The socket writes the batch when the system can take it and
    // then reports back, so the file is read only as fast as the network
    // takes it, and a receiver gets its turn between batches rather than
    // finding the system's buffers filled far ahead of it.
    if (mItemBytesSent < mItemSize && wnsFtpSend && wnsFtpSend->bytesToWrite() == 0) {
        const qint64 size = std::min(kBlocksPerWrite * P::kBlockSize, mItemSize - mItemBytesSent);
        QByteArray blocks(size, Qt::Uninitialized);
        if (mFile.read(blocks.data(), size) != size) {
            unreadable();
            return;
        }
        wnsFtpSend->write(blocks);
        mItemBytesSent += size;
        mBytesSent += size;
    }
    UpdateProgress(mBytesSent);
    if (mItemBytesSent < mItemSize)
        return;
    mSendingBlocks = false;
    mBytesSent = mTotalBytes;
    UpdateProgress(mBytesSent);
    CloseSendFile();
}

void frmSend::unreadable()
{
    // Telling the receiver the item is over would leave him a short file
    // that looks whole; he is told the transfer broke off instead.
    CloseSendFile();
    SendSockdata(P::kBreak);
    mCtx.prompt().notify(QStringLiteral("File : ") + mRequest.name +
                             QStringLiteral(" could not be read. The transfer was stopped."),
                         kFileTitle, PromptService::Icon::Information);
    endTransfer();
}

void frmSend::CloseSendFile()
{
    mFile.close();
}

void frmSend::DeleteOfflineFile()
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
    OfflineQueue::ForgetAddressWhenNoCopies(folder);
}

void frmSend::tellTooLarge()
{
    mCtx.prompt().notify(QStringLiteral("File : ") + mRequest.name +
                             QStringLiteral(" is 2 GB or larger and cannot be sent."),
                         kFileTitle, PromptService::Icon::Information);
}

void frmSend::cmdCancel_Click()
{
    if (mEnded)
        return;
    if (mSendingBlocks) {
        // The batch in progress goes out whole; the cancel follows it.
        mstop = true;
        SendSockdata(P::kBreak);
        endTransfer();
        return;
    }
    if (mItemCounter <= 1) {
        SendSockdata(P::kBreak);
        if (isOffline()) {
            CloseSendFile();
            DeleteOfflineFile();
        }
    }
    endTransfer();
}

void frmSend::cmdHide_Click()
{
    hide();
}

void frmSend::closeEvent(QCloseEvent *event)
{
    // Closing the window by its frame cancels like the button does.
    if (!mEnded)
        cmdCancel_Click();
    event->accept();
}

void frmSend::wnsFtpSend_Error()
{
    if (mEnded)
        return;
    mCtx.prompt().notify(QStringLiteral("Destination host not reachable ") +
                             ModCommon::ProperCase(mUser) + QLatin1Char('@') +
                             ModCommon::ProperCase(mHost),
                         QStringLiteral("Send error"), PromptService::Icon::Critical);
    CloseSendFile();
    if (wnsFtpSend)
        wnsFtpSend->abort();
    endTransfer();
}

void frmSend::endTransfer()
{
    if (mEnded)
        return;
    mEnded = true;
    mSendingBlocks = false;
    CloseSendFile();
    TransferSocket::CloseGracefully(wnsFtpSend, mCtx.lifetime());
    wnsFtpSend = nullptr;
    hide();
    deleteLater();
}
