#include "voice/VelvoxClient.h"

#include "platform/ProgramSpawner.h"
#include "voice/VelvoxChannel.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpSocket>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

VelvoxClient::VelvoxClient(QString program)
    : mProgram(std::move(program))
    , mProcess(std::make_unique<QProcess>())
{
    mProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    mProcess->setInputChannelMode(QProcess::ForwardedInputChannel);
}

VelvoxClient::~VelvoxClient()
{
    // Velvox ends when its channel closes; give it a moment before forcing it.
    closeChannel();
    if (running() && !mProcess->waitForFinished(VelvoxChannel::kReplyTimeoutMs)) {
        mProcess->kill();
        mProcess->waitForFinished(VelvoxChannel::kReplyTimeoutMs);
    }
}

bool VelvoxClient::launch()
{
    if (running())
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
    mProcess->start();
    ::close(childEnd);
    mChannel = pair[0];
    if (!mProcess->waitForStarted(VelvoxChannel::kReplyTimeoutMs)) {
        closeChannel();
        return false;
    }
    mStarting = true;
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
    if (mChannel >= 0)
        ::close(mChannel);
    mChannel = -1;
    mReceived.clear();
}

std::optional<QByteArray> VelvoxClient::call(const QByteArray &line, int fd)
{
    if (mChannel < 0 || !VelvoxChannel::send(mChannel, line + '\n', fd)) {
        closeChannel();
        return std::nullopt;
    }
    const QDeadlineTimer deadline(std::exchange(mStarting, false) ? VelvoxChannel::kStartTimeoutMs
                                                                  : VelvoxChannel::kReplyTimeoutMs);
    for (;;) {
        const qsizetype end = mReceived.indexOf('\n');
        if (end >= 0) {
            QByteArray answer = mReceived.left(end);
            mReceived.remove(0, end + 1);
            return answer;
        }
        pollfd p{mChannel, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        char data[512];
        const ssize_t n = ready > 0 ? ::recv(mChannel, data, sizeof(data), MSG_DONTWAIT) : -1;
        if (n < 0 && ready > 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0 || mReceived.size() > VelvoxChannel::kMaxLine) {
            closeChannel();
            return std::nullopt;
        }
        mReceived.append(data, n);
    }
}

bool VelvoxClient::callOk(const QByteArray &line, int fd)
{
    const std::optional<QByteArray> answer = call(line, fd);
    return answer && (*answer == "OK" || answer->startsWith("OK "));
}

bool VelvoxClient::InitVoice()
{
    if (!launch())
        return false;
    return callOk(QByteArrayLiteral("CALL InitVoice"));
}

void VelvoxClient::TerminateVoice()
{
    callOk(QByteArrayLiteral("CALL TerminateVoice"));
    closeChannel();
    if (running() && !mProcess->waitForFinished(VelvoxChannel::kReplyTimeoutMs))
        mProcess->kill();
}

void VelvoxClient::SetSocketHandle(QTcpSocket *socket)
{
    if (!socket || socket->socketDescriptor() < 0)
        return;
    callOk(QByteArrayLiteral("CALL setsockethandle"), int(socket->socketDescriptor()));
}

void VelvoxClient::StartRecording()
{
    callOk(QByteArrayLiteral("CALL StartRecording"));
}

bool VelvoxClient::StopRecording()
{
    return callOk(QByteArrayLiteral("CALL StopRecording"));
}

void VelvoxClient::setChatHandle(quint64 handle)
{
    mChatHandle = handle;
    callOk("SET chathandle " + QByteArray::number(handle));
}
