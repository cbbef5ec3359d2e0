#pragma once

// A peer machine for benchmarks that drive a real copy from plain sockets: a
// non-blocking UDP socket on the record port of its own loopback address.

#include "core/UdpTransport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Peer i of a bench's crowd sends from 127.<network>.<i / 250>.<i % 250 + 2>:
// each bench takes a network of its own.
inline QString crowdAddress(int network, int i)
{
    return QStringLiteral("127.%1.%2.%3").arg(network).arg(i / 250).arg(i % 250 + 2);
}

inline sockaddr_in endpoint(const QString &address)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(UdpTransport::kPort);
    inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr);
    return a;
}

// The socket, or -1 when the address cannot be taken. The copies a bench
// starts, and their pop-ups, do not inherit it.
inline int openPeer(const QString &address)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_in a = endpoint(address);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

inline void sendTo(int fd, const QByteArray &datagram, const sockaddr_in &to)
{
    sendto(fd, datagram.constData(), size_t(datagram.size()), 0,
           reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

// Waits on fd for a datagram starting with command; the time on clock when
// it came, or -1 once clock has passed timeoutMs.
inline double awaitCommand(int fd, const char *command, int timeoutMs, const QElapsedTimer &clock)
{
    char buf[65536];
    while (clock.elapsed() < timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n >= 3 && qstrnicmp(buf, command, 3) == 0)
            return clock.nsecsElapsed() / 1e6;
    }
    return -1;
}
