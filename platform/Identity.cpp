/*
 * Fills an Identity from the environment, and each field falls back to a system source when its
 * variable is unset or empty: the password entry of the real user id, and Qt's local host name.
 */
#include "platform/Identity.h"

#include <QHostInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

QString passwordDatabaseName()
{
    const struct passwd *pw = getpwuid(getuid());
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

} // namespace

Identity Identity::fromEnvironment()
{
    Identity id;
    id.logOnName = qEnvironmentVariable("USER");
    if (id.logOnName.isEmpty())
        id.logOnName = passwordDatabaseName();
    id.hostName = qEnvironmentVariable("VELMORA_HOSTNAME");
    if (id.hostName.isEmpty())
        id.hostName = QHostInfo::localHostName();
    return id;
}
