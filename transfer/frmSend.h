#pragma once

#include "core/SendWindow.h"
#include "transfer/TransferProtocol.h"

#include <QFile>
#include <QPointer>
#include <QWidget>

class AppContext;
class QLabel;
class QProgressBar;
class QPushButton;
class QTcpSocket;

// The sending end of one item transfer: connects to the recipient, carries
// one item and closes itself when the transfer ends.
class frmSend : public QWidget, public SendWindow
{
    Q_OBJECT
public:
    // Blocks read from the file and handed to the socket in one write: few
    // enough that a cancel waits behind no more than 256 KB, enough that
    // reading, writing and waking the program cost little per byte.
    static constexpr qint64 kBlocksPerWrite = 64;

    explicit frmSend(AppContext &ctx);
    ~frmSend() override;

    QWidget *widget() override { return this; }
    void Start() override;
    // Sends one message and counts it into the progress.
    void SendSockdata(const QByteArray &lMsg);

    // Set while the user's cancel waits for the block in progress.
    bool mstop = false;
    // The content of an item of text, taken when the item is opened.
    QString mStrdata;

    QLabel *lblTransferMsg;
    QProgressBar *pbrProgress;
    QPushButton *cmdHide;
    QPushButton *cmdCancel;
    QTcpSocket *wnsFtpSend = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void cmdCancel_Click();
    void cmdHide_Click();
    void wnsFtpSend_DataArrival();
    void wnsFtpSend_Error();
    void wnsFtpSend_BytesWritten();

private:
    void handleCode(const QByteArray &code);
    void SetTransferStatus(const QString &msg, int code);
    void UpdateProgress(qint64 bytes);
    QString GetRequestType() const;
    QString GetRequestFileName() const;
    QString displayName() const;
    bool isOffline() const;
    void SendNextItem();
    void SendFileChunks();
    void sendBlocks();
    void unreadable();
    void CloseSendFile();
    void DeleteOfflineFile();
    qint64 ComputeTotalSize() const;
    QString itemPath() const;
    void tellTooLarge();
    // Ends the transfer: the socket sends what it holds and closes, the window goes.
    void endTransfer();

    AppContext &mCtx;
    QString mPopKey;
    ItemTransferProtocol::TransferRequest mRequest;
    QString mItemKind;
    int mItemCounter = 0;
    qint64 mItemSize = 0;
    qint64 mItemBytesSent = 0;
    qint64 mTotalBytes = 0;
    qint64 mBytesSent = 0;
    QFile mFile;
    bool mSendingBlocks = false;
    bool mEnded = false;
    QByteArray mInbox;
};
