#pragma once

#include <QtGlobal>

class QTcpSocket;

// The voice engine: records the microphone and streams the compressed sound
// to the peer of one chat window at a time. The voice subsystem provides it.
class VoiceEngine
{
public:
    virtual ~VoiceEngine() = default;

    // Prepares the engine; false when it cannot run.
    virtual bool InitVoice() = 0;
    // Stops the engine; the core drops it right after.
    virtual void TerminateVoice() = 0;
    // Hands over the chat window's voice connection, which the engine streams through.
    virtual void SetSocketHandle(QTcpSocket *socket) = 0;
    // Starts recording into the handed connection a moment later; returns at once.
    virtual void StartRecording() {}
    // Ends a recording; false when the engine could not be told.
    virtual bool StopRecording() { return true; }
    // The chat window that holds the engine (its windowId), 0 when free.
    virtual quint64 ChatHandle() const = 0;
    virtual void setChatHandle(quint64 handle) = 0;
};
