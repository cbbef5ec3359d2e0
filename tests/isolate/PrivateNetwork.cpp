#include "PrivateNetwork.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool writeFile(const char *path, const char *text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t length = ssize_t(std::strlen(text));
    const bool written = ::write(fd, text, size_t(length)) == length;
    ::close(fd);
    return written;
}

// A user namespace of our own, in which the caller keeps his own user and
// group: only the right to set up the new network comes with it.
bool enterUserNamespace()
{
    const unsigned uid = ::geteuid();
    const unsigned gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return false;
    char map[64];
    std::snprintf(map, sizeof map, "%u %u 1\n", uid, uid);
    if (!writeFile("/proc/self/uid_map", map))
        return false;
    writeFile("/proc/self/setgroups", "deny\n");
    std::snprintf(map, sizeof map, "%u %u 1\n", gid, gid);
    return writeFile("/proc/self/gid_map", map);
}

bool loopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request = {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

} // namespace

PrivateNetwork::Result PrivateNetwork::enter()
{
    // A privileged caller needs no user namespace, and keeps its capabilities.
    if (::unshare(CLONE_NEWNET) != 0 && !enterUserNamespace())
        return Result::Unavailable;
    return loopbackUp() ? Result::Entered : Result::NoLoopback;
}
