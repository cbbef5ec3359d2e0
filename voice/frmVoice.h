#pragma once

#include "platform/WaveStream.h"

#include <QObject>
#include <QTimer>

class clsStart;

// The engine's hidden form: holds the sound component, the voice socket it
// was handed and the one-shot timer that starts recording a moment after the
// call that asked for it has been answered.
class frmVoice : public QObject
{
    Q_OBJECT

public:
    frmVoice();
    ~frmVoice() override;

    // Takes ownership of a socket descriptor; -1 drops the one held.
    void setSocketHandle(int fd);
    int socketHandle() const { return SocketHandle; }

    void StartSendingVoice();

    WaveStream *wStream = nullptr;
    bool mFlagRecording = false;
    bool mFlagPlaying = false;
    clsStart *mHandle = nullptr;
    QTimer TimerWatch;

private:
    void Form_Load();
    void TimerWatch_Timer();
    bool sendChunk(const QByteArray &chunk);

    int SocketHandle = -1;
};
