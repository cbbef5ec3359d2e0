#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

class Clock;

// What one sender may have this copy store without asking its user: cards,
// mails, notes and the like, and items kept because they could not be
// stored. Counted per connection and per sender address in each hour, in
// files and in bytes. Files the user accepts himself are his choice and are
// not counted.
class ReceiveQuota
{
public:
    struct Limits
    {
        // Twice the largest address book that must arrive whole in one item.
        qint64 filesPerConnection = 10000;
        qint64 bytesPerConnection = 64LL * 1024 * 1024;
        qint64 filesPerHour = 20000;
        qint64 bytesPerHour = 256LL * 1024 * 1024;
    };
    // What one connection has stored so far.
    struct Usage
    {
        qint64 files = 0;
        qint64 bytes = 0;
    };

    explicit ReceiveQuota(const Clock &clock);
    ReceiveQuota(const Clock &clock, Limits limits);

    // True when peer may store this much more on the connection whose usage
    // is given; nothing is counted.
    bool allows(const QString &peer, const Usage &connection, qint64 files, qint64 bytes);
    // Counts what peer stores; false (and nothing counted) past a bound.
    bool take(const QString &peer, Usage &connection, qint64 files, qint64 bytes);
    // True only the first time in the hour that peer went past a bound: the
    // user is told once.
    bool tellUser(const QString &peer);
    const Limits &limits() const { return mLimits; }

private:
    struct Hour
    {
        QDateTime start;
        qint64 files = 0;
        qint64 bytes = 0;
        bool told = false;
    };
    Hour &hourOf(const QString &peer);

    const Clock &mClock;
    Limits mLimits;
    QHash<QString, Hour> mHours;
};
