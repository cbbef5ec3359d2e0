#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <deque>

class AppContext;
class QTcpServer;
struct MessageRecord;

// The TCP link to the Outlook add-in on port 7003: a listener on a loopback
// address and at most one add-in. The add-in is greeted, asks for the user
// list, and hears of every change to the user lists while it stays.
//
// Any local program can connect to the port; only the add-in asks for the
// user list. So every local connection is greeted and waits for its first
// request side by side with the others, and the place goes to the first that
// asks (a whole ULT record): from then on it is the add-in (PluginConnected,
// which holds the Exit command back), the others that wait are closed, and
// newcomers are turned away until it leaves. However many connect, however
// slowly they drip bytes, none of them can keep the add-in from asking.
//
// What waits grows with the local connections that have not asked: at most
// kMaxWaiting, each for kFirstRequestMs from its greeting and with at most
// kMaxRequest bytes of a request not yet whole; past the count the one that
// has waited longest is closed, past its time or bytes a connection is
// closed. One connection costs a greeting, one read of what it sends (a look
// for the end of the record) and a place in a list of kMaxWaiting.
class PluginLink : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPort = 7003;
    // The most that may wait for a record to complete; a peer that sends more
    // without one is cut off.
    static constexpr int kMaxPending = 1 << 20;
    // The most that may wait to be written to the add-in. An add-in that
    // stops reading would otherwise have every answer kept for it; past this
    // the link is closed, and the add-in may connect again.
    static constexpr qint64 kMaxUnwritten = 8 << 20;
    // The add-in asks for the list as soon as it is greeted.
    static constexpr int kFirstRequestMs = 5000;
    // The most connections that may wait for their first request at once.
    static constexpr int kMaxWaiting = 256;
    // The most one that waits may send before its request is whole: a
    // request is one short record.
    static constexpr qsizetype kMaxRequest = 16 * 1024;

    explicit PluginLink(AppContext &ctx);
    ~PluginLink() override;

    // Listens anew (dropping a connected add-in) while the add-in option is
    // ticked; does nothing otherwise. checkOutlook asks for the notice about
    // an Outlook that already runs: with no Outlook here, there is none to find.
    void StartPlugin(bool checkOutlook);
    // Closes the connection and the listener; the add-in is told nothing.
    void StopPlugin();
    // Sends a record to the connected add-in; dropped while none is.
    void SendPluginMsg(const MessageRecord &record);

    bool isListening() const;
    // The add-in's connection, null while none has asked.
    QTcpSocket *connection() const { return mConnection; }
    // The add-in's, else the connection greeted last that has not asked yet;
    // null while there is neither.
    QTcpSocket *heardConnection() const;

    // The text sent once to every add-in that connects.
    static QString Greeting();

private:
    // A greeted connection that has not asked yet.
    struct Waiting
    {
        QTcpSocket *socket;
        // Bytes of a record not yet complete.
        QByteArray pending;
        QDeadlineTimer askBy;
    };

    void wnsPlugIn_ConnectionRequest();
    void wnsPlugIn_DataArrival();
    void wnsPlugIn_Close();
    void wnsPlugIn_Error(QAbstractSocket::SocketError error);
    void releaseConnection();
    void greet(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, const char *why);
    std::deque<Waiting>::iterator findWaiting(const QTcpSocket *socket);
    void waitingRead(QTcpSocket *socket);
    // Closes the waiting connection socket (all of them when null), telling
    // the log why once.
    void dropWaiting(QTcpSocket *socket, const char *why);
    void dropAllWaiting();
    void closeOverdue();
    void HandlePluginMessage(const QString &text);
    QString BuildPluginUserList() const;

    AppContext &mCtx;
    QTcpServer *mListener;
    // The add-in: the connection that asked first.
    QPointer<QTcpSocket> mConnection;
    // Bytes of its record not yet complete.
    QByteArray mPending;
    // Greeted connections waiting to ask, in the order they came.
    std::deque<Waiting> mWaiting;
    // Runs until the first of them has waited kFirstRequestMs.
    QTimer mAskTimer;
};
