#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTcpSocket>

#include <cstdio>
#include <cstdlib>

#include <sys/ioctl.h>

// What the targets that play to a running copy over loopback share.
namespace CopyRun {

// The bytes that separate the steps of an input.
inline constexpr QByteArrayView kDelimiter{"\xff\xfe"};

// Runs the event loop until done() or the deadline; false at the deadline.
template<typename Done> bool Until(Done done, int ms = 300)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Bytes that arrived on the socket and still wait in the kernel.
inline qint64 UnreadInKernel(const QTcpSocket *socket)
{
    int pending = 0;
    if (!socket || socket->socketDescriptor() < 0 ||
        ::ioctl(int(socket->socketDescriptor()), FIONREAD, &pending) != 0)
        return 0;
    return pending;
}

// Ends the run with the fault, when there is one.
inline int Report(const char *target, const QString &fault)
{
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", target, qPrintable(fault));
        std::abort();
    }
    return 0;
}

} // namespace CopyRun
