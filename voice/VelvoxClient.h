#pragma once

#include "core/VoiceEngine.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QProcess;
class QSocketNotifier;

// Velmora's handle on a running Velvox: starts the program with one end of a
// socket pair as its control channel, and turns each engine call into a line
// on it. No call waits: the line goes out at once and the answer comes back
// as an event on this thread, in the order the calls went.
//
// Waits for the answers of the calls sent: grows with the calls the engine
// has not answered yet, bounded by time (each answer within two seconds of
// its call or the answer before it, the first one after the start within
// ten) and by the channel's buffer (a line that finds no room). Past either
// the engine has failed: every call waiting and every later one fails, the
// channel is given up (a late answer would be taken for the next call's) and
// with it the program, which is ended if it has not gone two seconds later.
// One call costs a line each way and a look at the head of the waiting calls.
class VelvoxClient : public QObject, public VoiceEngine
{
public:
    // What a call's answer line is; nothing when the call failed.
    using Answered = std::function<void(const std::optional<QByteArray> &answer)>;

    explicit VelvoxClient(QString program);
    // An engine already serving the other end of channel, which the client
    // takes over: nothing is started. For a test's stand-in of Velvox.
    static std::unique_ptr<VelvoxClient> OnChannel(int channel);
    // Closes the channel, which ends Velvox; a program that has not ended
    // two seconds later is killed. Answers still to come are not waited for.
    ~VelvoxClient() override;
    VelvoxClient(const VelvoxClient &) = delete;
    VelvoxClient &operator=(const VelvoxClient &) = delete;

    void InitVoice(std::function<void(bool ready)> ready) override;
    void TerminateVoice() override;
    void SetSocketHandle(QTcpSocket *socket) override;
    void StartRecording() override;
    void StopRecording() override;
    quint64 ChatHandle() const override { return mChatHandle; }
    void setChatHandle(quint64 handle) override;
    bool failed() const override { return mFailed; }

    // One line to the engine (without its line end) and, when fd is not -1,
    // that descriptor with it. answered gets the answer later, never before
    // this returns, and not once the client is gone.
    void call(const QByteArray &line, int fd = -1, Answered answered = {});
    // How long the first answer after the start, and each later one, may take.
    void setAnswerBounds(int firstMs, int laterMs);
    // The program before and while it runs: its environment and output
    // channels may be set before InitVoice starts it.
    QProcess &process() { return *mProcess; }
    bool running() const;
    // Waits for the program to end by itself; true when it did. Blocks: for tests.
    bool waitForExit(int ms);
    int exitCode() const;

    // Starts the program when it is not running; InitVoice does this itself.
    bool launch();
    // Closes Velmora's end of the channel, which ends Velvox.
    void closeChannel();

private:
    struct Waiting
    {
        Answered answered;
        // The first call after the start, which may take longer.
        bool first = false;
    };

    void useChannel(int channel);
    void readChannel();
    // The call at the head of the line is due now: its time starts.
    void headDue();
    // The engine failed: every waiting call is told so, later.
    void fail();
    void tellLater(Answered answered, const std::optional<QByteArray> &answer);

    QString mProgram;
    std::unique_ptr<QProcess> mProcess;
    int mChannel = -1;
    QSocketNotifier *mReadable = nullptr;
    QByteArray mReceived;
    std::deque<Waiting> mWaiting;
    QTimer mAnswerDue;
    int mFirstAnswerMs;
    int mLaterAnswerMs;
    // The next call sent is the first since the program started.
    bool mStarting = false;
    bool mFailed = false;
    // The owner token lives with the caller; the engine keeps a copy.
    quint64 mChatHandle = 0;
};
