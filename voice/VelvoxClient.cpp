#include "voice/VelvoxClient.h"

#include "platform/ProgramSpawner.h"
#include "voice/VelvoxChannel.h"

#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpSocket>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

bool isOk(const std::optional<QByteArray> &answer)
{
    return answer && (*answer == "OK" || answer->startsWith("OK "));
}

// A program whose channel is closed ends by itself; one that has not by
// then is killed. The process object goes once the program has.
void endInTime(QProcess *process, bool owned)
{
    if (process->state() == QProcess::NotRunning) {
        if (owned)
            delete process;
        return;
    }
    if (owned)
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QTimer::singleShot(VelvoxChannel::kReplyTimeoutMs, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
}

} // namespace

VelvoxClient::VelvoxClient(QString program)
    : mProgram(std::move(program))
    , mProcess(std::make_unique<QProcess>())
    , mFirstAnswerMs(VelvoxChannel::kStartTimeoutMs)
    , mLaterAnswerMs(VelvoxChannel::kReplyTimeoutMs)
{
    mProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    mProcess->setInputChannelMode(QProcess::ForwardedInputChannel);
    mAnswerDue.setSingleShot(true);
    // A coarse timer may end the wait a twentieth early: an engine is given
    // its whole bound.
    mAnswerDue.setTimerType(Qt::PreciseTimer);
    connect(&mAnswerDue, &QTimer::timeout, this, &VelvoxClient::fail);
    // A program that cannot be started answers nothing.
    connect(mProcess.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail();
    });
}

std::unique_ptr<VelvoxClient> VelvoxClient::OnChannel(int channel)
{
    auto client = std::make_unique<VelvoxClient>(QString());
    client->useChannel(channel);
    return client;
}

VelvoxClient::~VelvoxClient()
{
    closeChannel();
    // The program is not waited for here: it ends on its own time.
    QProcess *process = mProcess.release();
    process->disconnect(this);
    endInTime(process, true);
}

void VelvoxClient::setAnswerBounds(int firstMs, int laterMs)
{
    mFirstAnswerMs = firstMs;
    mLaterAnswerMs = laterMs;
}

void VelvoxClient::useChannel(int channel)
{
    mChannel = channel;
    mFailed = false;
    mStarting = true;
    mReadable = new QSocketNotifier(channel, QSocketNotifier::Read, this);
    connect(mReadable, &QSocketNotifier::activated, this, &VelvoxClient::readChannel);
}

bool VelvoxClient::launch()
{
    if (running() || mChannel >= 0)
        return true;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    const int childEnd = pair[1];
    mProcess->setProgram(mProgram);
    mProcess->setArguments({QString::fromLatin1(VelvoxChannel::kControlFdOption) +
                            QString::number(VelvoxChannel::kChildFd)});
    // Only the child's end crosses into Velvox, on the descriptor it is told;
    // it takes none of our signals' settings along, so it ends when told to.
    mProcess->setChildProcessModifier([childEnd] {
        ProgramSpawner::ResetSignalsInChild();
        if (childEnd == VelvoxChannel::kChildFd)
            ::fcntl(childEnd, F_SETFD, 0);
        else
            ::dup2(childEnd, VelvoxChannel::kChildFd);
    });
    useChannel(pair[0]);
    // Whether the program could be started is not waited for: a program
    // that was not started answers nothing, and its calls fail.
    mProcess->start();
    ::close(childEnd);
    return true;
}

bool VelvoxClient::running() const
{
    return mProcess->state() != QProcess::NotRunning;
}

bool VelvoxClient::waitForExit(int ms)
{
    return mProcess->state() == QProcess::NotRunning || mProcess->waitForFinished(ms);
}

int VelvoxClient::exitCode() const
{
    return mProcess->exitStatus() == QProcess::NormalExit ? mProcess->exitCode() : -1;
}

void VelvoxClient::closeChannel()
{
    // The notifier may be what called: it goes once it has returned.
    if (QSocketNotifier *readable = std::exchange(mReadable, nullptr)) {
        readable->setEnabled(false);
        readable->deleteLater();
    }
    if (mChannel >= 0)
        ::close(mChannel);
    mChannel = -1;
    mReceived.clear();
}

void VelvoxClient::tellLater(Answered answered, const std::optional<QByteArray> &answer)
{
    if (!answered)
        return;
    QMetaObject::invokeMethod(
        this, [answered = std::move(answered), answer] { answered(answer); }, Qt::QueuedConnection);
}

void VelvoxClient::call(const QByteArray &line, int fd, Answered answered)
{
    if (mFailed || mChannel < 0 || !VelvoxChannel::sendNow(mChannel, line + '\n', fd)) {
        if (!mFailed && mChannel >= 0)
            fail();
        tellLater(std::move(answered), std::nullopt);
        return;
    }
    mWaiting.push_back({std::move(answered), std::exchange(mStarting, false)});
    if (mWaiting.size() == 1)
        headDue();
}

void VelvoxClient::headDue()
{
    if (mWaiting.empty()) {
        mAnswerDue.stop();
        return;
    }
    mAnswerDue.start(mWaiting.front().first ? mFirstAnswerMs : mLaterAnswerMs);
}

void VelvoxClient::readChannel()
{
    // Answers that came before the channel closed still count.
    bool closed = false;
    for (;;) {
        char data[512];
        const ssize_t n = ::recv(mChannel, data, sizeof(data), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            closed = true;
            break;
        }
        mReceived.append(data, n);
    }
    // An answer may end this client (its caller drops the engine): nothing
    // of it is touched once it is gone.
    const QPointer<VelvoxClient> alive(this);
    for (qsizetype end = mReceived.indexOf('\n'); end >= 0; end = mReceived.indexOf('\n')) {
        const QByteArray answer = mReceived.left(end);
        mReceived.remove(0, end + 1);
        if (mWaiting.empty()) {
            // An answer nobody asked for: the channel is out of step.
            fail();
            return;
        }
        Answered answered = std::move(mWaiting.front().answered);
        mWaiting.pop_front();
        headDue();
        if (answered)
            answered(answer);
        if (!alive || mChannel < 0)
            return;
    }
    if (closed || mReceived.size() > VelvoxChannel::kMaxLine)
        fail();
}

void VelvoxClient::fail()
{
    if (mFailed)
        return;
    mFailed = true;
    mAnswerDue.stop();
    closeChannel();
    // Velvox ends when its channel closes; one that hangs is ended.
    endInTime(mProcess.get(), false);
    for (Waiting &waiting : mWaiting)
        tellLater(std::move(waiting.answered), std::nullopt);
    mWaiting.clear();
}

void VelvoxClient::InitVoice(std::function<void(bool ready)> ready)
{
    if (!launch()) {
        tellLater([ready](const std::optional<QByteArray> &) { ready(false); }, std::nullopt);
        return;
    }
    call(QByteArrayLiteral("CALL InitVoice"), -1,
         [ready = std::move(ready)](const std::optional<QByteArray> &answer) {
             ready(isOk(answer));
         });
}

void VelvoxClient::TerminateVoice()
{
    // The line goes before the channel closes: Velvox reads it, stops and
    // ends, and nobody waits for it.
    call(QByteArrayLiteral("CALL TerminateVoice"));
    mWaiting.clear();
    mAnswerDue.stop();
    closeChannel();
    endInTime(mProcess.get(), false);
}

void VelvoxClient::SetSocketHandle(QTcpSocket *socket)
{
    if (!socket || socket->socketDescriptor() < 0)
        return;
    // The descriptor is copied into the message as it is sent.
    call(QByteArrayLiteral("CALL setsockethandle"), int(socket->socketDescriptor()));
}

void VelvoxClient::StartRecording()
{
    call(QByteArrayLiteral("CALL StartRecording"));
}

void VelvoxClient::StopRecording()
{
    call(QByteArrayLiteral("CALL StopRecording"));
}

void VelvoxClient::setChatHandle(quint64 handle)
{
    mChatHandle = handle;
    call("SET chathandle " + QByteArray::number(handle));
}
