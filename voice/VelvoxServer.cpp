/*
 * Reads the control channel one message at a time, collects the descriptors that come with it,
 * splits the bytes into lines and writes one answer per line, in order. A descriptor goes to the
 * next complete line served, and any still held once no part-line is pending are closed. A line
 * longer than kMaxLine is answered with an error and dropped up to its newline. When the peer
 * closes or the channel breaks, channelClosed is emitted.
 */
#include "voice/VelvoxServer.h"

#include "voice/VelvoxChannel.h"
#include "voice/VoiceLog.h"
#include "voice/clsStart.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A call hands over one descriptor; room for a few more lets the surplus be
// received and closed rather than linger in the kernel.
constexpr int kMaxDescriptors = 4;

} // namespace

VelvoxServer::VelvoxServer(int channel, clsStart &engine)
    : mChannel(channel)
    , mEngine(engine)
    , mNotifier(new QSocketNotifier(channel, QSocketNotifier::Read, this))
{
    // The notifier fires again while unread bytes remain, so readChannel takes one message per
    // activation and leaves the rest for the next.
    connect(mNotifier, &QSocketNotifier::activated, this, &VelvoxServer::readChannel);
}

VelvoxServer::~VelvoxServer()
{
    // Descriptors received but never taken by a line are closed.
    dropDescriptors();
}

void VelvoxServer::readChannel()
{
    char data[512];
    iovec iov{data, sizeof(data)};
    // CMSG_SPACE sizes the buffer for kMaxDescriptors descriptors, padded and aligned as the
    // control message layout requires.
    alignas(cmsghdr) char control[CMSG_SPACE(kMaxDescriptors * sizeof(int))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    // MSG_CMSG_CLOEXEC marks each received descriptor close-on-exec; MSG_DONTWAIT keeps a wakeup
    // with nothing to read from blocking the event loop.
    const ssize_t n = ::recvmsg(mChannel, &msg, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    // Nothing to read now, or interrupted: the notifier calls again.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Descriptors are gathered before the byte count is looked at, so any that arrive with the end
    // of the stream are still closed below.
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        // The payload after the header is a packed int array: with four-byte ints, a cmsg_len of
        // CMSG_LEN(8) holds two descriptors.
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
            mDescriptors.append(fd);
        }
    }
    // Zero bytes is the peer's close and a negative count any other error; either ends serving.
    if (n <= 0) {
        mNotifier->setEnabled(false);
        dropDescriptors();
        emit channelClosed();
        return;
    }
    mPending.append(data, n);
    serveLines();
}

void VelvoxServer::serveLines()
{
    for (;;) {
        const qsizetype end = mPending.indexOf('\n');
        if (end < 0)
            break;
        QByteArray line = mPending.left(end);
        mPending.remove(0, end + 1);
        // The remainder of a line already refused as too long ends here and gets no answer of its
        // own.
        if (mSkipping) {
            mSkipping = false;
            continue;
        }
        // An overlong line that arrived whole is refused and takes no descriptor.
        if (line.size() > VelvoxChannel::kMaxLine) {
            qCWarning(lcVoice, "control line of %lld bytes refused: longer than %d",
                      qlonglong(line.size()), int(VelvoxChannel::kMaxLine));
            answer(QByteArrayLiteral("ERR line too long"));
            continue;
        }
        // The carriage return of a CRLF line end is not part of the call.
        if (line.endsWith('\r'))
            line.chop(1);
        // Descriptors are matched to lines in arrival order, at most one per line.
        const int fd = mDescriptors.isEmpty() ? -1 : mDescriptors.takeFirst();
        answer(mEngine.serve(line, fd));
    }
    // A part-line already past the limit can never be valid: it is dropped now and answered once,
    // and mSkipping then discards the rest of it up to its newline. E.g. 300 bytes with no newline
    // are cleared with one ERR, and a following "abc\n" is discarded unanswered.
    if (mPending.size() > VelvoxChannel::kMaxLine) {
        mPending.clear();
        if (!mSkipping) {
            qCWarning(lcVoice, "control line refused: longer than %d bytes",
                      int(VelvoxChannel::kMaxLine));
            answer(QByteArrayLiteral("ERR line too long"));
        }
        mSkipping = true;
    }
    // Descriptors only come with the line that hands them over.
    if (mPending.isEmpty() && !mSkipping)
        dropDescriptors();
}

void VelvoxServer::answer(const QByteArray &line)
{
    // Waits for room until the whole line is written, so answers leave in the order their lines
    // were served.
    VelvoxChannel::send(mChannel, line + '\n');
}

void VelvoxServer::dropDescriptors()
{
    for (int fd : std::as_const(mDescriptors))
        ::close(fd);
    mDescriptors.clear();
}
