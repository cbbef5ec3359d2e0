#include "platform/SessionBusAhead.h"

#include <QDBusConnection>
#include <QThreadPool>

namespace SessionBusAhead {

void Connect()
{
    // The process keeps one connection to the session bus, made by Qt's own
    // bus thread; whichever thread asks first waits for it, the others find
    // it made. The global pool is waited for when the application ends.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
}

} // namespace SessionBusAhead
