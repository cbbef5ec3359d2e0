#pragma once

#include <QString>

// Who and where this copy runs: the log-on name and the host name.
struct Identity
{
    QString logOnName;
    QString hostName;

    // $USER, else the password database; $VELMORA_HOSTNAME, else the system's host name.
    static Identity fromEnvironment();
};
