#include "voice/VelvoxChannel.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace VelvoxChannel {

bool send(int channel, const QByteArray &data, int fd)
{
    qsizetype done = 0;
    bool fdSent = fd < 0;
    while (done < data.size()) {
        iovec iov{const_cast<char *>(data.constData() + done), size_t(data.size() - done)};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (!fdSent) {
            msg.msg_control = control;
            msg.msg_controllen = sizeof(control);
            cmsghdr *c = CMSG_FIRSTHDR(&msg);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(c), &fd, sizeof(int));
        }
        const ssize_t n = ::sendmsg(channel, &msg, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        fdSent = true;
        done += n;
    }
    return true;
}

} // namespace VelvoxChannel
