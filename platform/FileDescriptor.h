#pragma once

#include <QByteArrayView>

#include <unistd.h>

#include <cerrno>

namespace FileDescriptor {

// Writes all of bytes to fd, going on after an interrupted or a short write;
// false (errno tells why, or 0 for a write of nothing) when it cannot.
inline bool WriteAll(int fd, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t n = ::write(fd, bytes.data(), size_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = 0;
        if (n <= 0)
            return false;
        bytes = bytes.sliced(n);
    }
    return true;
}

} // namespace FileDescriptor
