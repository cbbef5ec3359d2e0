#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per user: the first copy listens on a local socket; a later
// start asks it to show its main window and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when a running copy answered and was asked to come forward.
    bool activatePrevious(int timeoutMs = 2000);
    // Starts listening for later starts; a stale socket of a crashed copy is replaced.
    bool listen();
    void close();

signals:
    void activationRequested();

private:
    void onNewConnection();

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};
