#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QSocketNotifier;
class clsStart;

// Velvox's end of the control channel: reads the lines and the descriptors
// that come with them, has the engine serve each line and writes its answer.
class VelvoxServer : public QObject
{
    Q_OBJECT

public:
    VelvoxServer(int channel, clsStart &engine);
    ~VelvoxServer() override;

signals:
    // Velmora closed its end (or the channel broke): the engine has no caller left.
    void channelClosed();

private:
    void readChannel();
    void serveLines();
    void answer(const QByteArray &line);
    void dropDescriptors();

    int mChannel;
    clsStart &mEngine;
    QSocketNotifier *mNotifier;
    QByteArray mPending;
    // Descriptors received and not yet taken by a line.
    QList<int> mDescriptors;
    // Inside a line that was too long: everything up to its end is dropped.
    bool mSkipping = false;
};
