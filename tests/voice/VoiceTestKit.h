#pragma once

#include "voice/VelvoxClient.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QMediaDevices>
#include <QString>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <memory>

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
