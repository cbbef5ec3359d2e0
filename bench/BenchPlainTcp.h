#pragma once

// Blocking TCP calls for the plain programs benchmarks set beside a copy:
// what a small program of its own would do, with no event loop.

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

inline sockaddr_in endpoint(const char *address, quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

inline bool sendAll(int fd, const QByteArray &bytes)
{
    return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// Exactly `count` bytes, or fewer when the connection ends or fails first.
inline QByteArray readExact(int fd, qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < count) {
        const ssize_t n = ::recv(fd, bytes.data() + got, size_t(count - got), 0);
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

// The next three-letter code from the other side.
inline QByteArray readCode(int fd)
{
    return readExact(fd, 3);
}
