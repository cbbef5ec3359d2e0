#pragma once

#include <QByteArray>
#include <QObject>

// What a chat window asks of the sound component of voice chat: keep the
// chunks a peer sends and play them in order. The component itself
// (WaveStream, on Qt Multimedia and the sound server) lives in the sound
// library, which the main program loads the first time it is needed (see
// OnDemandSound).
class VoiceStream : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool InitACMCodec(int formatTag, double seconds) = 0;
    virtual int waveChunkSize() const = 0;

    // Receiving: keep a whole chunk for an index, then queue it for playing.
    virtual void SaveStreamBuffer(int index, const QByteArray &chunk) = 0;
    virtual void AddStreamToQueue(int index) = 0;
    // The index of the oldest queued chunk, 0 when none waits.
    virtual int StreamInQueue() const = 0;
    // Hands the oldest queued chunk to the output unless the one before still
    // waits for room there; false (the chunk stays queued) then, or without
    // an output. roomForMore tells when to try again.
    virtual bool PlayWave(quint64 hWnd, int index) = 0;
    virtual void RemoveStreamFromQueue(int index) = 0;

    virtual bool Playing() const = 0;
    virtual void setPlaying(bool on) = 0;
    // The microphone is in use: a peer's voice then waits.
    virtual bool Recording() const = 0;
    // The machine has a microphone to record from.
    virtual bool HasMicrophone() const = 0;
    // The microphone is not held in error by this component. A machine
    // without one holds none, so a peer's voice still plays on it.
    virtual bool RecDeviceFree() const = 0;
    // The machine has a sound output and ours is not in error.
    virtual bool PlayDeviceFree() const = 0;

signals:
    // The output took what waited for it while more chunks are queued.
    void roomForMore();
};
