#pragma once

#include "core/VoiceEngine.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QProcess;

// Velmora's handle on a running Velvox: starts the program with one end of a
// socket pair as its control channel, and turns each engine call into a line
// on it. An answer that does not come within two seconds (the first one after
// the start: ten) fails the call, and the channel is given up: a late answer
// would be taken for the next one.
class VelvoxClient : public VoiceEngine
{
public:
    explicit VelvoxClient(QString program);
    ~VelvoxClient() override;
    VelvoxClient(const VelvoxClient &) = delete;
    VelvoxClient &operator=(const VelvoxClient &) = delete;

    bool InitVoice() override;
    void TerminateVoice() override;
    void SetSocketHandle(QTcpSocket *socket) override;
    void StartRecording() override;
    bool StopRecording() override;
    quint64 ChatHandle() const override { return mChatHandle; }
    void setChatHandle(quint64 handle) override;

    // One line to the engine (without its line end) and, when fd is not -1,
    // that descriptor with it. The answer line, or nothing when the call failed.
    std::optional<QByteArray> call(const QByteArray &line, int fd = -1);
    // The program before and while it runs: its environment and output
    // channels may be set before InitVoice starts it.
    QProcess &process() { return *mProcess; }
    bool running() const;
    // Waits for the program to end by itself; true when it did.
    bool waitForExit(int ms);
    int exitCode() const;

    // Starts the program when it is not running; InitVoice does this itself.
    bool launch();
    // Closes Velmora's end of the channel, which ends Velvox.
    void closeChannel();

private:
    bool callOk(const QByteArray &line, int fd = -1);

    QString mProgram;
    std::unique_ptr<QProcess> mProcess;
    int mChannel = -1;
    QByteArray mReceived;
    // No call has been answered since the program started.
    bool mStarting = false;
    // The owner token lives with the caller; the engine keeps a copy.
    quint64 mChatHandle = 0;
};
