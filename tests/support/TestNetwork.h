#pragma once

#include <QHostAddress>
#include <QString>

// The loopback addresses of one test executable: 127.<n>.0.N, where CTest
// gives every executable its own n (VELMORA_TEST_NET); 127.0.0.N by hand.
namespace TestNetwork {

inline QString address(int host)
{
    const QString net = qEnvironmentVariable("VELMORA_TEST_NET", QStringLiteral("127.0.0"));
    return net + QLatin1Char('.') + QString::number(host);
}

inline QHostAddress hostAddress(int host)
{
    return QHostAddress(address(host));
}

} // namespace TestNetwork
