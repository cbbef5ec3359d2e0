/*
 * Opens extra receive sockets for a copy bound to one IPv4 address: one on the limited broadcast
 * address and, when it differs, one on the interface's directed broadcast address, all on the
 * copy's port and tied to that interface. open() closes what was open, finds the interface entry
 * carrying the address, stores its netmask and network for fromOurNetwork(), and binds one socket
 * per target; close() closes every descriptor.
 */
#include "core/BroadcastReceivers.h"

#include <QNetworkInterface>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kReceiveBuffer = 4 * 1024 * 1024;

// Returns the bound descriptor, or -1 only when creating or binding the socket fails; the option
// calls before the bind are best effort.
int openReceiver(const QHostAddress &address, quint16 port, const QByteArray &device)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    // Lets other copies on this machine bind the same broadcast address and port.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Tied to the interface where the system lets us; the sender's network is
    // checked on every datagram all the same.
    setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, device.constData(), socklen_t(device.size()));
    // The forced size needs privilege; without it the ordinary option is tried, which the kernel
    // caps.
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer, sizeof kReceiveBuffer) != 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(address.toIPv4Address());
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool BroadcastReceivers::open(const QHostAddress &address, quint16 port)
{
    close();
    if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() ||
        address == QHostAddress(QHostAddress::AnyIPv4))
        return true;
    for (const QNetworkInterface &nif : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : nif.addressEntries()) {
            if (entry.ip() != address)
                continue;
            mNetmask = entry.netmask().toIPv4Address();
            mNetwork = address.toIPv4Address() & mNetmask;
            const QByteArray device = nif.name().toLatin1();
            QList<QHostAddress> targets{QHostAddress(QHostAddress::Broadcast)};
            // Skipping a directed address equal to the limited one keeps one socket per target.
            if (!entry.broadcast().isNull() && entry.broadcast() != targets.first())
                targets.append(entry.broadcast());
            for (const QHostAddress &target : targets) {
                const int fd = openReceiver(target, port, device);
                if (fd >= 0)
                    mSockets.append(fd);
            }
            return !mSockets.isEmpty();
        }
    }
    return false;
}

void BroadcastReceivers::close()
{
    for (int fd : std::as_const(mSockets))
        ::close(fd);
    mSockets.clear();
}
