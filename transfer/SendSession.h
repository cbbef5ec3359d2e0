#pragma once

#include "transfer/TransferProtocol.h"

#include "transfer/FileSender.h"
#include "transfer/SendTurns.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTimer>

class AppContext;
class QTcpSocket;

// The sending end of one item transfer, without a window: connects to the
// recipient, carries one item and ends. Whoever shows it to the user follows
// its signals and passes on the user's cancel.
class SendSession : public QObject
{
    Q_OBJECT
public:
    // How often the bar may follow the bytes: each change redraws it at once,
    // and on a busy machine every wake-up of the window's thread is CPU the
    // receiver could have had. Five a second still reads as smooth.
    static constexpr int kProgressIntervalMs = 200;

    struct Limits
    {
        // A receiver withdraws an offer his user leaves unanswered (ten
        // minutes); one that never does would hold the sender's turn for
        // good, and every send waiting behind it. The sender withdraws the
        // offer a minute after the receiver would have.
        int answerMs = 11 * 60 * 1000;
    };

    // Sends to one peer take their turns at turns (none: no bound).
    SendSession(AppContext &ctx, SendTurns *turns, const Limits &limits, QObject *parent = nullptr);
    // With the usual limits.
    explicit SendSession(AppContext &ctx, SendTurns *turns = nullptr, QObject *parent = nullptr);
    ~SendSession() override;

    // Begins the transfer of the request (a TransferRequest) to the user at
    // host; mode is "File" or "Offline".
    void start(const QString &host, const QString &user, const QString &mode,
               const QString &request);
    // The user cancels: the receiver hears "BRK" unless the item is over.
    void cancel();
    bool ended() const { return mEnded; }
    // The transfer waits for its turn: other sends to the peer come first.
    bool waiting() const { return mWaiting; }
    QTcpSocket *socket() const { return mSocket; }
    // Bytes of the current item the system has taken so far.
    qint64 itemBytesSent() const;
    // The recipient's display name as the messages show it.
    QString displayName() const;

signals:
    // Other sends to the peer run: this one begins when one of them ends.
    void waitingForTurn();
    // The connection to host is being made.
    void connecting(const QString &host);
    void status(const QString &text);
    // Percent of the transfer's bytes sent.
    void progress(int percent);
    // The transfer is over; the socket sends what it holds and closes.
    void finished();

private:
    void connectNow();
    void readSocket();
    void readCodes();
    // The connection broke: what the receiver sent before it did is read
    // first, since his cancel comes with it. True when that ended the session.
    bool peerHadLastWord();
    // Opens the item's file for reading; false when the session has ended.
    bool openItem();
    void tellNotRegular();
    void handleCode(const QByteArray &code);
    void send(const QByteArray &message);
    void updateProgress();
    QString requestFileName() const;
    bool isOffline() const;
    void sendNextItem();
    void sendFileChunks();
    void startFileSender();
    void fileSenderEnded(FileSender::Outcome outcome);
    void followFileSender();
    void stopFileSender();
    void unreadable();
    void deleteOfflineCopy();
    qint64 totalSize() const;
    QString itemPath() const;
    void tellTooLarge();
    // The receiver left the offer unanswered past the bound.
    void offerUnanswered();
    void socketError();
    void end();

    AppContext &mCtx;
    QPointer<SendTurns> mTurns;
    SendTurns::Ticket mTicket = 0;
    bool mWaiting = false;
    QString mHost;
    QString mUser;
    QString mMode;
    ItemTransferProtocol::TransferRequest mRequest;
    QTcpSocket *mSocket = nullptr;
    QString mItemKind;
    QString mContent;
    int mItemCounter = 0;
    qint64 mItemSize = 0;
    qint64 mItemBytesSent = 0;
    qint64 mTotalBytes = 0;
    qint64 mBytesSent = 0;
    QFile mFile;
    bool mSendingBlocks = false;
    // Moves the file's bytes while mSendingBlocks; the bar follows it on mProgressTimer.
    QPointer<FileSender> mFileSender;
    QTimer mProgressTimer;
    // Runs from the offer of a file to the receiver's answer.
    QTimer mAnswerWait;
    // A cancelled file sender still completes its block and the "BRK" on the connection.
    bool mSenderGoesOn = false;
    int mShownPercent = -1;
    bool mEnded = false;
    QByteArray mInbox;
};
