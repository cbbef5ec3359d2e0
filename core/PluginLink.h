#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

class AppContext;
class QTcpServer;
struct MessageRecord;

// The TCP link to the Outlook add-in on port 7003: a listener on a loopback
// address and at most one connection. The add-in is greeted, may ask for the
// user list, and hears of every change to the user lists while it stays.
//
// Any local program can connect to the port; only the add-in asks for the
// user list. So a connection counts as the add-in (PluginConnected, which
// holds the Exit command back) from its first request on, and one that has
// not asked within kFirstRequestMs of the greeting is closed, leaving the
// place to the add-in. Nor may a program that connects again the moment it
// is closed keep the add-in out: while the connection has asked nothing, a
// newcomer takes its place. A connection is given kAskMs to ask before a
// newcomer may take it; the newcomer waits meanwhile rather than being turned
// away, so two that come together are each heard in turn.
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
    // How long a connection keeps its place against a newcomer before it
    // has asked: ample for an add-in that asks as soon as it is greeted.
    static constexpr int kAskMs = 1000;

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
    // The accepted connection, null while none is.
    QTcpSocket *connection() const { return mConnection; }

    // The text sent once to every add-in that connects.
    static QString Greeting();

private:
    void wnsPlugIn_ConnectionRequest();
    void wnsPlugIn_DataArrival();
    void wnsPlugIn_Close();
    void wnsPlugIn_Error(QAbstractSocket::SocketError error);
    void releaseConnection();
    void accept(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, const char *why);
    // Takes up the connections that wait, once their turn may have come.
    void takeUpWaiting();
    void HandlePluginMessage(const QString &text);
    QString BuildPluginUserList() const;

    AppContext &mCtx;
    QTcpServer *mListener;
    QPointer<QTcpSocket> mConnection;
    // Bytes of a record not yet complete.
    QByteArray mPending;
    // Runs from the greeting to the first request.
    QTimer mFirstRequest;
    // Runs for kAskMs from the greeting: the connection's moment to ask.
    QTimer mMomentToAsk;
    // A program that connects again and again is turned away as often: the
    // log says so once for each connection that holds the place.
    bool mRefusalLogged = false;
};
