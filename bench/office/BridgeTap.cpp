/*
 * Captures, off the office bridge, every IPv4 UDP datagram sent to the program's port and keeps a
 * timestamped record of its command, addresses and first field. start() opens and binds a packet
 * socket on the bridge and then starts a thread in run(), which drains the socket and appends
 * records under mLock. records() copies them out while that thread may still be adding. stop()
 * ends the thread before it closes the socket, and dropped() reads the kernel's drop count from
 * that same socket.
 */
#include "BridgeTap.h"

#include "core/UdpTransport.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstring>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

BridgeTap::~BridgeTap()
{
    stop();
}

bool BridgeTap::start(const char *bridge, Clock::time_point zero)
{
    mZero = zero;
    const unsigned index = if_nametoindex(bridge);
    // SOCK_DGRAM strips the link-layer header, so each frame read starts at the IPv4 header;
    // ETH_P_IP passes IPv4 only.
    mFd = socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
    if (index == 0 || mFd < 0)
        return false;
    const int buffer = 64 << 20;
    // SO_RCVBUFFORCE needs CAP_NET_ADMIN; without it, SO_RCVBUF asks for the same 64 MiB but is
    // capped by the system's maximum.
    if (setsockopt(mFd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
        setsockopt(mFd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_ll at{};
    at.sll_family = AF_PACKET;
    at.sll_protocol = htons(ETH_P_IP);
    at.sll_ifindex = int(index);
    packet_mreq promiscuous{};
    promiscuous.mr_ifindex = int(index);
    promiscuous.mr_type = PACKET_MR_PROMISC;
    if (bind(mFd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0 ||
        setsockopt(mFd, SOL_PACKET, PACKET_ADD_MEMBERSHIP, &promiscuous, sizeof promiscuous) != 0)
        return false;
    // The thread starts only once the socket is bound, since run() reads mFd from its first poll.
    mThread = std::thread([this] { run(); });
    return true;
}

void BridgeTap::stop()
{
    // run() sees the flag within one 100 ms poll; the socket is closed only after the join, so
    // run() never reads a closed descriptor.
    mStopping = true;
    if (mThread.joinable())
        mThread.join();
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

std::vector<BridgeTap::Record> BridgeTap::records() const
{
    // A copy is taken under the lock because run() may be appending at the same moment.
    std::lock_guard lock(mLock);
    return mRecords;
}

unsigned BridgeTap::dropped() const
{
    // Reading PACKET_STATISTICS resets the kernel's counters, so each call returns the drops since
    // the previous one.
    tpacket_stats stats{};
    socklen_t length = sizeof stats;
    if (mFd < 0 || getsockopt(mFd, SOL_PACKET, PACKET_STATISTICS, &stats, &length) != 0)
        return 0;
    return stats.tp_drops;
}

void BridgeTap::run()
{
    unsigned char frame[65536];
    while (!mStopping) {
        pollfd in{mFd, POLLIN, 0};
        if (poll(&in, 1, 100) <= 0)
            continue;
        for (;;) {
            // MSG_DONTWAIT drains every queued frame, ending at the first error such as an empty
            // queue.
            const ssize_t got = recv(mFd, frame, sizeof frame, MSG_DONTWAIT);
            if (got < 0)
                break;
            const double at = std::chrono::duration<double>(Clock::now() - mZero).count();
            // The timestamp is when the tap read the frame, not when it crossed; frames shorter
            // than a bare IPv4 header, or not UDP, are skipped.
            if (got < 20 || (frame[0] >> 4) != 4 || frame[9] != IPPROTO_UDP)
                continue;
            // Only the first piece of a datagram carries its header.
            if ((((frame[6] << 8) | frame[7]) & 0x1fff) != 0)
                continue;
            // The header length in 32-bit words: a first byte of 0x45 gives 5 * 4 = 20 bytes.
            const ssize_t ip = (frame[0] & 0x0f) * 4;
            // Needs the 8-byte UDP header and 4 payload bytes, three for the command and one
            // separator; bytes 2 and 3 of the UDP header are its destination port.
            if (got < ip + 8 + 4 || ((frame[ip + 2] << 8) | frame[ip + 3]) != UdpTransport::kPort)
                continue;
            const unsigned char *payload = frame + ip + 8;
            const ssize_t length = got - ip - 8;
            Record r{};
            r.at = at;
            // command[3] stays zero from r{}, so the command is a terminated string.
            for (int i = 0; i < 3; ++i)
                r.command[i] = char(std::toupper(payload[i]));
            quint32 address;
            std::memcpy(&address, frame + 12, 4);
            r.from = ntohl(address);
            std::memcpy(&address, frame + 16, 4);
            r.to = ntohl(address);
            // The length check above guarantees length - 4 is not negative.
            const auto *field = static_cast<const unsigned char *>(
                std::memchr(payload + 4, 0x81, size_t(length - 4)));
            // E.g. a payload "CST\x81Idle\x81..." gives firstField "Idle"; without a separator at
            // byte 3 and a second one after it, firstField stays empty.
            if (payload[3] == 0x81 && field)
                r.firstField = QByteArray(reinterpret_cast<const char *>(payload + 4),
                                          int(field - payload - 4));
            std::lock_guard lock(mLock);
            mRecords.push_back(std::move(r));
        }
    }
}
