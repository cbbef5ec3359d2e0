#pragma once

#include "core/AppContext.h"
#include "settings/frmUserOpt.h"

#include <QFile>
#include <QHostAddress>
#include <QString>

#include <memory>

// A copy of the program for a benchmark: its files under root, every socket
// and broadcast on one loopback address.
inline std::unique_ptr<AppContext> makeBenchCopy(const QString &root, const char *address)
{
    NetworkEndpoints ep;
    ep.bindAddress = QHostAddress(QString::fromLatin1(address));
    ep.broadcastTargets = {ep.bindAddress};
    auto ctx = std::make_unique<AppContext>(
        AppPaths::underRoot(root), Identity{QStringLiteral("bench"), QStringLiteral("BENCH")}, ep);
    ctx->CreateUserOpt = frmUserOpt::Create;
    return ctx;
}

// Resident memory of this process in MiB.
inline double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096 / (1024 * 1024);
}

// Resident memory of another process in MiB, or -1 when it is gone.
inline double residentMiBOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}
