#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe a signal is written into. A signal handler reaches nothing but
// what the whole process shares: both ends are set once, by install(), before
// any thread runs, and kept for the life of the process.
std::atomic<int> gReadEnd{-1};
std::atomic<int> gWriteEnd{-1};

void onTermination(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request; nothing more needs saying.
    [[maybe_unused]] const ssize_t n = ::write(gWriteEnd.load(std::memory_order_relaxed), &byte, 1);
    errno = saved;
}

} // namespace

void TerminationSignals::install()
{
    if (gWriteEnd.load() >= 0)
        return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    gReadEnd.store(ends[0]);
    gWriteEnd.store(ends[1]);
    struct sigaction action = {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on where the system can restart them.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    const int fd = gReadEnd.load();
    if (fd < 0)
        return;
    mNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, [fd, this] {
        char bytes[64];
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
        emit terminationRequested();
    });
}

TerminationSignals::~TerminationSignals() = default;
