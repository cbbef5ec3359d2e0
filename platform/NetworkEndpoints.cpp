/*
 * Works out the addresses for this copy's sockets. fromEnvironment reads the bind address and the
 * broadcast list, keeping the defaults where a variable is unreadable or empty. localIp falls back
 * in turn from the bind address to the default route's interface (read from /proc/net/route), then
 * to any up, non-loopback interface, then to localhost.
 */
#include "platform/NetworkEndpoints.h"

#include <QFile>
#include <QNetworkInterface>
#include <QStringList>

namespace {

// The interface named by the default route in /proc/net/route, or "".
QString defaultRouteInterface()
{
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // The first line holds the column headings and is skipped.
    routes.readLine(); // header
    while (!routes.atEnd()) {
        const QStringList cols =
            QString::fromLatin1(routes.readLine()).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        // Column 1 is the destination in hex, and 00000000 is the default route; column 0 names
        // its interface. The first such line wins.
        if (cols.size() > 2 && cols.at(1) == QLatin1String("00000000"))
            return cols.at(0).trimmed();
    }
    return {};
}

QHostAddress firstIpv4(const QNetworkInterface &nif)
{
    for (const QNetworkAddressEntry &e : nif.addressEntries()) {
        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return e.ip();
    }
    return {};
}

} // namespace

QList<QHostAddress> NetworkEndpoints::parseAddressList(const QString &text)
{
    QList<QHostAddress> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QHostAddress a;
        if (a.setAddress(part.trimmed()))
            out.append(a);
    }
    return out;
}

NetworkEndpoints NetworkEndpoints::fromEnvironment()
{
    NetworkEndpoints ep;
    QHostAddress bind;
    if (bind.setAddress(qEnvironmentVariable("VELMORA_BIND_ADDRESS").trimmed()))
        ep.bindAddress = bind;
    const QList<QHostAddress> targets = parseAddressList(qEnvironmentVariable("VELMORA_BROADCAST"));
    if (!targets.isEmpty())
        ep.broadcastTargets = targets;
    return ep;
}

QHostAddress NetworkEndpoints::localIp() const
{
    // Both the IPv4 and the dual-stack any-address count as no chosen address.
    if (bindAddress != QHostAddress(QHostAddress::AnyIPv4) &&
        bindAddress != QHostAddress(QHostAddress::Any))
        return bindAddress;
    const QString routeIf = defaultRouteInterface();
    if (!routeIf.isEmpty()) {
        const QHostAddress a = firstIpv4(QNetworkInterface::interfaceFromName(routeIf));
        // A route interface without an IPv4 address falls through to the scan of all interfaces.
        if (!a.isNull())
            return a;
    }
    for (const QNetworkInterface &nif : QNetworkInterface::allInterfaces()) {
        if (!(nif.flags() & QNetworkInterface::IsUp) ||
            (nif.flags() & QNetworkInterface::IsLoopBack))
            continue;
        const QHostAddress a = firstIpv4(nif);
        if (!a.isNull())
            return a;
    }
    return QHostAddress(QHostAddress::LocalHost);
}

QHostAddress NetworkEndpoints::pluginListenAddress() const
{
    // A loopback bind address is kept; any other, the any-address included, becomes 127.0.0.1.
    return bindAddress.isLoopback() ? bindAddress : QHostAddress(QHostAddress::LocalHost);
}
