#pragma once

#include <QHostAddress>
#include <QList>

// The local address of every socket and where a broadcast record goes.
struct NetworkEndpoints
{
    QHostAddress bindAddress{QHostAddress::AnyIPv4};
    QList<QHostAddress> broadcastTargets{QHostAddress(QHostAddress::Broadcast)};

    // $VELMORA_BIND_ADDRESS (default any) and $VELMORA_BROADCAST (comma-separated,
    // default 255.255.255.255). Unreadable entries are skipped.
    static NetworkEndpoints fromEnvironment();
    static QList<QHostAddress> parseAddressList(const QString &text);

    // The address peers know this copy by: the bind address, or when that is the
    // any-address, the IPv4 address of the default route's interface, else the
    // first non-loopback IPv4 address that is up, else 127.0.0.1.
    QHostAddress localIp() const;
    // Where the add-in link listens: loopback only.
    QHostAddress pluginListenAddress() const;
};
