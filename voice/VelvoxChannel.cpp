#include "voice/VelvoxChannel.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace VelvoxChannel {

namespace {

// One sendmsg of what is left of data from done on, fd with it when given.
ssize_t sendOnce(int channel, const QByteArray &data, qsizetype done, int fd, int flags)
{
    iovec iov{const_cast<char *>(data.constData() + done), size_t(data.size() - done)};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof(control);
        cmsghdr *c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof(int));
    }
    ssize_t n = -1;
    do
        n = ::sendmsg(channel, &msg, flags | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
}

} // namespace

bool send(int channel, const QByteArray &data, int fd)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = sendOnce(channel, data, done, fd, 0);
        if (n <= 0)
            return false;
        fd = -1; // it went with the first byte
        done += n;
    }
    return true;
}

bool sendNow(int channel, const QByteArray &data, int fd)
{
    // A line is far smaller than the channel's buffer: one that does not go
    // whole finds a reader that stopped reading.
    return sendOnce(channel, data, 0, fd, MSG_DONTWAIT) == data.size();
}

} // namespace VelvoxChannel
