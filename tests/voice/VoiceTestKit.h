#pragma once

#include "voice/VelvoxClient.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QMediaDevices>
#include <QMutex>
#include <QString>
#include <QTest>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

// What the voice tests share: the real Velvox, and a socket pair that stands
// for a voice connection.
namespace VoiceTestKit {

inline QString velvoxProgram()
{
    return QStringLiteral(VELMORA_BINARY_DIR "/bin/velvox");
}

inline std::unique_ptr<VelvoxClient> velvox()
{
    return std::make_unique<VelvoxClient>(velvoxProgram());
}

// What a test waits for: the answer to one call (nothing when it failed),
// and whether the engine started. The program never waits for them.
inline std::optional<QByteArray> ask(VelvoxClient &engine, const QByteArray &line, int fd = -1)
{
    auto answer = std::make_shared<std::optional<std::optional<QByteArray>>>();
    engine.call(line, fd, [answer](const std::optional<QByteArray> &a) { *answer = a; });
    return QTest::qWaitFor([&] { return answer->has_value(); }, 15000) ? **answer : std::nullopt;
}

inline bool start(VelvoxClient &engine)
{
    auto ready = std::make_shared<std::optional<bool>>();
    engine.InitVoice([ready](bool r) { *ready = r; });
    return QTest::qWaitFor([&] { return ready->has_value(); }, 15000) && **ready;
}

// A stand-in for Velvox on the other end of a socket pair, on a thread of
// its own: it answers each line "OK", in order, after as many milliseconds
// as delayMs gives for it; from a line it gives -1 on it answers nothing.
class FakeVelvox
{
public:
    explicit FakeVelvox(std::function<int(const QByteArray &line)> delayMs)
        : mDelayMs(std::move(delayMs))
    {
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, mFd.data());
        mThread = std::thread([this] { serve(); });
    }
    ~FakeVelvox()
    {
        mStop = true;
        mThread.join();
        for (int f : mFd) {
            if (f >= 0)
                ::close(f);
        }
    }
    // The client's end, which the client takes over (once).
    int takeClientEnd() { return std::exchange(mFd[1], -1); }
    QByteArrayList lines() const
    {
        const QMutexLocker lock(&mLock);
        return mLines;
    }

private:
    void serve()
    {
        QByteArray pending;
        bool silent = false;
        while (!mStop) {
            pollfd p{mFd[0], POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char data[512];
            alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
            iovec iov{data, sizeof(data)};
            msghdr msg{};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof(control);
            const ssize_t n = ::recvmsg(mFd[0], &msg, MSG_CMSG_CLOEXEC);
            if (n <= 0)
                return;
            // Descriptors handed over are not kept.
            for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                for (size_t i = 0; i < (c->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++i) {
                    int fd = -1;
                    std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
                    ::close(fd);
                }
            }
            pending.append(data, n);
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                {
                    const QMutexLocker lock(&mLock);
                    mLines << line;
                }
                const int delay = silent ? -1 : mDelayMs(line);
                silent = delay < 0;
                if (silent)
                    continue;
                const auto due =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
                while (!mStop && std::chrono::steady_clock::now() < due)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ::send(mFd[0], "OK\n", 3, MSG_NOSIGNAL);
            }
        }
    }

    std::function<int(const QByteArray &)> mDelayMs;
    std::array<int, 2> mFd{-1, -1};
    std::atomic<bool> mStop = false;
    mutable QMutex mLock;
    QByteArrayList mLines;
    std::thread mThread;
};

// The private sound server of the test run is up (see tests/support/pulse-null).
inline bool haveSound()
{
    return !qEnvironmentVariableIsEmpty("VELMORA_PULSE_DIR") &&
           !QMediaDevices::defaultAudioInput().isNull() &&
           !QMediaDevices::defaultAudioOutput().isNull();
}

// The share of a sound's energy at one frequency of 8 kHz sound (Goertzel), 0 to 1.
inline double shareAt(const QList<qint16> &s, double hz)
{
    const double w = 2 * M_PI * hz / 8000.0;
    double a = 0, b = 0, total = 0;
    for (qint16 v : s) {
        const double c = v + 2 * std::cos(w) * a - b;
        b = a;
        a = c;
        total += double(v) * v;
    }
    const double power = a * a + b * b - 2 * std::cos(w) * a * b;
    return total > 0 ? 2 * power / (s.size() * total) : 0;
}

// Both ends of a local stream; the test keeps end 0 and hands end 1 over.
struct Pair
{
    Pair() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd.data()); }
    ~Pair()
    {
        for (int f : fd) {
            if (f >= 0)
                ::close(f);
        }
    }
    void closeEnd(int i)
    {
        ::close(fd[i]);
        fd[i] = -1;
    }
    // Appends what waits on end 0 to got; false once the other side has closed.
    bool drain()
    {
        char data[4096];
        for (;;) {
            const ssize_t n = ::recv(fd[0], data, sizeof(data), MSG_DONTWAIT);
            if (n > 0) {
                got.append(data, n);
                continue;
            }
            return n != 0;
        }
    }
    std::array<int, 2> fd{-1, -1};
    QByteArray got;
};

} // namespace VoiceTestKit
