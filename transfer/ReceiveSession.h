#pragma once

#include "platform/PromptService.h"
#include "transfer/ReceiveIdleWatch.h"
#include "transfer/ReceiveQuota.h"
#include "transfer/ReceivedFile.h"
#include "transfer/SocketToFile.h"
#include "transfer/TransferProtocol.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class AppContext;
class QTcpSocket;
class ReceiveQuota;

// The receiving end of one item-transfer connection, without a window:
// checks the sender against the filters, takes his items, writes files and
// hands the other kinds to the store. Whoever shows it to the user follows
// its signals and answers an offered file with acceptOffer() or cancel().
class ReceiveSession : public QObject
{
    Q_OBJECT
public:
    // What this sender may store unasked is counted in quota, which
    // outlives the session; limits say how long he and the user may keep it
    // waiting.
    ReceiveSession(AppContext &ctx, ReceiveQuota &quota, const ReceiveIdleWatch::Limits &limits,
                   QObject *parent = nullptr);
    ~ReceiveSession() override;

    // The folder accepted files go to.
    static QString ReceivedFolder(const AppContext &ctx);

    // Takes the accepted connection; from here on the session runs the transfer.
    void attach(QTcpSocket *socket);

    // The user takes the offered file: it is opened and its data requested.
    // False when it cannot be written; the session has then ended.
    bool acceptOffer();
    // Tells the sender the transfer is broken off ("BRK"); the caller ends it.
    void cancel();
    // Ends the session: the file that is not whole goes, the socket closes.
    void close();
    // Handles at once the messages the system holds for this connection,
    // ahead of the socket's own turn in the event loop. Item data is left
    // for that turn.
    void takeWaiting();

    // Nothing more is asked of the sender: the first bytes he sends are the
    // start of the transfer.
    bool greeted() const { return mStage == Stage::Greeted; }
    bool offered() const { return mStage == Stage::Offered; }
    bool ended() const { return mEnded; }
    // The connection's remote address: who the sender is.
    QString peer() const { return mPeer; }
    QString itemKind() const { return mItemKind; }
    QString itemName() const { return mItemName; }
    qint64 itemSize() const { return mItemSize; }
    // The name the last whole file took in the received folder.
    QString receivedName() const { return mReceivedName; }
    // The sender's display name, or his address when this copy does not know him.
    QString senderName() const;
    QString displayName() const;

    // Closes the connection when the sender keeps silent on his turn.
    ReceiveIdleWatch &idleWatch() { return *mIdle; }
    QTcpSocket *socket() const { return mSocket; }

signals:
    // The sender has announced his transfer ("TRS").
    void transferStarted();
    // An item begins: its number among count, and its kind.
    void itemStarted(int number, int count, const QString &kind);
    // A file waits for the user's answer.
    void fileOffered(const QString &name, qint64 size);
    // The offer's header was cut short: the rest has come, and with it the
    // file's whole name or size.
    void offerChanged(const QString &name, qint64 size);
    // How far the item has come: percent for a file, else the item number.
    void progress(int value);
    // The offered file is whole under receivedName().
    void fileArrived(const QString &name);
    // The sender said goodbye after a whole file; the connection is closed.
    void fileTransferDone();
    // The user did not answer the offer in time: the sender was told "BRK"
    // and the connection is closed.
    void offerWithdrawn();
    // The session is over; the connection is gone.
    void finished();

private:
    enum class Stage { Greeted, Accepted, Offered, Receiving, Storing, Done };

    void readSocket();
    // One message off the front of the buffer; false when it must wait for
    // more. fresh: bytes came since the last look.
    bool handleMessage(bool fresh);
    // A message with fields whose sender has paused is taken as it is.
    void messageSettled();
    // False while message lacks a field and its sender has not paused.
    bool waitForFields(const QByteArray &message, bool fresh);
    // What came after an offered file's header while the user decides.
    bool continueOffer(bool fresh);
    // The name the item is kept under; nothing when the header is refused
    // (the session has then ended).
    std::optional<QString> takenName(const ItemTransferProtocol::ItemHeaderFields &header);
    void checkIdentity(const QByteArray &message);
    void startTransfer(const QByteArray &message);
    void startItem(const QByteArray &message);
    void endOfTransfer();
    // Reads item bytes from the socket; false when the read must wait for more.
    bool receiveData();
    // One read of item bytes: the bytes that came from the socket, or -1 when
    // the session has ended. What the system did not write to the file
    // itself is left in mReadPiece.
    qint64 readToFile();
    qint64 readToMemory();
    bool socketReadable() const;
    // Counts written bytes that are already in the file and takes bytes after them.
    bool takeData(qint64 written, QByteArrayView bytes);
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
    void offerUnanswered();
    void socketError();
    void socketClosed();
    void reply(const QByteArray &code);
    void tellIncomplete();
    void closeFile();
    // Ends without a word, as after a bad message.
    void fail();
    // A write to the received file failed (the disk is full): the user and
    // the sender are told, the part file goes.
    void writeFailed();
    // The sender went past what he, or all senders, may store: the item is refused.
    void overShare(ReceiveQuota::Bound bound);
    bool receivingData() const;
    void setDataRequested(bool requested);

    AppContext &mCtx;
    ReceiveQuota &mQuota;
    ReceiveQuota::Usage mStored;
    Stage mStage = Stage::Greeted;
    QTcpSocket *mSocket = nullptr;
    QString mPeer;
    QByteArray mBuffer;
    // A message with fields is whole once its sender pauses.
    QTimer mSettle;
    bool mSettled = false;
    // Digits that come now are the rest of the transfer header's total.
    bool mHeaderTail = false;
    // The offered file's header as it came, should its rest still come.
    QByteArray mOfferHeader;
    // The bytes held in mBuffer are a "BRK" that ends the transfer unless
    // more data follows it.
    bool mBreakHeld = false;
    // The current read: its first mReadInFile bytes went to the file unseen,
    // the rest is held here.
    QByteArray mReadPiece;
    qint64 mReadInFile = 0;
    SocketToFile mToFile;
    QString mItemKind;
    QString mItemName;
    qint64 mItemSize = 0;
    qint64 mBytesReceived = 0;
    int mShownProgress = -1;
    QByteArray mItemText;
    bool mDataRequested = false;
    std::unique_ptr<ReceivedFile> mFile;
    QString mReceivedName;
    int mItemCount = 0;
    int mItemNumber = 0;
    bool mEnded = false;
    // This end has said "BRK": the connection is left for the sender to close.
    bool mBreakSent = false;
    ReceiveIdleWatch *mIdle = nullptr;
};
