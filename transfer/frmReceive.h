#pragma once

#include "core/ReceiveWindow.h"
#include "platform/PromptService.h"
#include "transfer/ReceivedFile.h"

#include <QWidget>

#include <functional>
#include <memory>

class AppContext;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTcpSocket;
class ReceiveIdleWatch;

// The receiving end of one item-transfer connection: checks the sender against
// the filters, offers files to the user, stores the other kinds, and closes
// itself when the transfer is over.
class frmReceive : public QWidget, public ReceiveWindow
{
    Q_OBJECT
public:
    // Asks where "Move to..." puts the file: the suggested name and the type
    // filter; answered later with the chosen path, "" when cancelled.
    using SaveDialog = std::function<void(const QString &fileName, const QString &filter,
                                          std::function<void(const QString &)> chosen)>;

    explicit frmReceive(AppContext &ctx);
    ~frmReceive() override;

    QWidget *widget() override { return this; }
    void acceptConnection(QTcpSocket *socket) override;

    // The folder accepted files go to.
    static QString ReceivedFolder(const AppContext &ctx);
    // "1.5 KB", "2. KB", "500 bytes": the size of an offered file.
    static QString SizeText(qint64 bytes);
    // The description and extension of a file's type for the save dialog's filter.
    static QString MoveFilter(const QString &path);

    // Closes the connection when the sender keeps silent on his turn.
    ReceiveIdleWatch &idleWatch() { return *mIdle; }

    // The save dialog of "Move to..."; the program's own asks without blocking.
    SaveDialog saveDialog;

    QLabel *lblTransferMsg;
    QLabel *lblSize;
    QProgressBar *pbrProgress;
    QPushButton *cmdHide;
    QPushButton *cmdCancel;
    QPushButton *cmdOpen;
    QPushButton *cmdMoveTo;
    QCheckBox *chkClose;
    QTcpSocket *wnsFtpClient = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void cmdHide_Click();
    void cmdCancel_Click();
    void cmdOpen_Click();
    void cmdMoveTo_Click();
    void wnsFtpClient_DataArrival();
    void wnsFtpClient_Error();
    void wnsFtpClient_Closed();

private:
    enum class Stage { Greeted, Accepted, Offered, Receiving, Storing, Done };

    bool handleMessage();
    void checkIdentity(const QByteArray &message);
    void startTransfer(const QByteArray &message);
    void startItem(const QByteArray &message);
    void offerFile();
    void endOfTransfer();
    // Reads item bytes from the socket; false when the read must wait for more.
    bool receiveData();
    bool takeData(QByteArrayView bytes);
    void completeItem();
    void storeText();
    void storeContacts();
    // The contacts' store has answered: the item is confirmed.
    void contactsStored();
    void storeMail();
    bool fromKnownUser() const;
    // Keeps an item that could not be stored in the received folder as it came,
    // under a name made of its kind and the time, and tells the user.
    void keepReceived(const QString &sourcePath, QByteArray bytes);
    static void KeepUnstored(AppContext &ctx, const QString &peer, const QString &kind,
                             const QByteArray &bytes);
    // Tells the user, unless this sender has caused this kind of notice lately
    // or too many notices came from peers.
    void notifyOnce(const QString &kind, const QString &text, PromptService::Icon icon);
    // The sender kept silent while it was his turn.
    void senderIdle();
    void SendReplyCode(const QByteArray &code);
    void showResult();
    void tellIncomplete();
    void CloseReceiveFile();
    // Ends the window without a word, as after a bad message.
    void fail();
    void finish();
    QString displayName() const;
    QString receivedPath() const;
    bool receivingData() const;

    AppContext &mCtx;
    QString mPopKey;
    Stage mStage = Stage::Greeted;
    QString mPeer; // the connection's remote address: who the sender is
    QByteArray mBuffer;
    QByteArray mReadPiece;
    QString mItemKind;
    QString mItemName;
    qint64 mItemSize = 0;
    qint64 mBytesReceived = 0;
    QByteArray mItemText;
    bool mDataRequested = false;
    std::unique_ptr<ReceivedFile> mFile;
    int mItemCount = 0;
    int mItemNumber = 0;
    bool mDone = false;
    bool mEnded = false;
    ReceiveIdleWatch *mIdle = nullptr;
};
