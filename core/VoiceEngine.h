#pragma once

#include <QtGlobal>

#include <functional>

class QTcpSocket;

// The voice engine: records the microphone and streams the compressed sound
// to the peer of one chat window at a time. The voice subsystem provides it.
// Every call returns at once, in the order made: the engine serves them in
// its own time, and one that stops answering counts as failed.
class VoiceEngine
{
public:
    virtual ~VoiceEngine() = default;

    // Prepares the engine; ready is told, once the engine has answered (or
    // failed to in time), whether it can run. It may be told before
    // InitVoice returns, and telling it may end the engine: an engine
    // touches nothing of itself after telling it.
    virtual void InitVoice(std::function<void(bool ready)> ready) = 0;
    // Stops the engine; the core drops it right after.
    virtual void TerminateVoice() = 0;
    // Hands over the chat window's voice connection, which the engine streams through.
    virtual void SetSocketHandle(QTcpSocket *socket) = 0;
    // Starts recording into the handed connection a moment later.
    virtual void StartRecording() {}
    // Ends a recording.
    virtual void StopRecording() {}
    // The chat window that holds the engine (its windowId), 0 when free.
    virtual quint64 ChatHandle() const = 0;
    virtual void setChatHandle(quint64 handle) = 0;
    // It stopped answering (or never could): its calls do nothing any more.
    virtual bool failed() const { return false; }
};
