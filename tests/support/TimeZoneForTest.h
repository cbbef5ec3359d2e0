#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// The process's local time zone for as long as the object lives, as TZ sets
// it for a program; the zone before comes back after.
class TimeZoneForTest
{
public:
    explicit TimeZoneForTest(const QByteArray &zone)
        : mHad(qEnvironmentVariableIsSet("TZ"))
        , mBefore(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneForTest()
    {
        if (mHad)
            qputenv("TZ", mBefore);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneForTest(const TimeZoneForTest &) = delete;
    TimeZoneForTest &operator=(const TimeZoneForTest &) = delete;

private:
    bool mHad;
    QByteArray mBefore;
};
