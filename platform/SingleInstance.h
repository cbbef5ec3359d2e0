#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QTimer;

// One running copy per user: the first copy listens on a local socket; a later
// start asks it to show its main window and ends.
//
// The socket lives in a folder only this user can enter, so the folder, not the
// socket's own mode, keeps other users out. A socket file is removed only when
// connecting to it is refused: a copy that is merely slow to answer still owns it.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // What one connection may cost the running copy, and how soon a closed server
    // is noticed and opened again.
    struct Limits
    {
        qint64 lineBytes = 64; // the longest request line taken, newline included
        int idleMs = 5000;     // a connection without a whole line by then is closed
        int connections = 8;   // served at once; a further one is closed at once
        // How often the server is checked to be listening. It closes only when
        // the system runs out of handles, so a slow check is enough, and an idle
        // copy is not woken every second for it.
        int watchMs = 30000;
    };

    enum class Previous {
        None,     // nobody listens: this start is the first
        Answered, // a running copy took the request and answered
        Busy,     // a running copy holds the socket but did not answer in time; it
                  // takes the request when it gets to it
    };

    explicit SingleInstance(const QString &socketPath, QObject *parent = nullptr);
    SingleInstance(const QString &socketPath, const Limits &limits, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Creates the socket's folder, open to its owner only, when it is missing.
    // False, with the reason, when the folder is not a private folder of this user.
    bool prepareFolder(QString *reason = nullptr) const;
    Previous activatePrevious(int timeoutMs = 2000);
    // Starts listening for later starts. A socket file nobody listens on is
    // replaced; false when another copy listens there.
    bool listen();
    bool isListening() const;
    void close();

signals:
    void activationRequested();

private:
    bool listenOnce();
    void onNewConnection();
    void serve(QLocalSocket *client);
    void takeRequest(QLocalSocket *client);
    void watch();

    QString m_socketPath;
    Limits m_limits;
    QLocalServer *m_server = nullptr;
    QTimer *m_watch = nullptr;
    int m_clients = 0;
};
