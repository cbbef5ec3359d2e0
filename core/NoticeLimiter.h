#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

class Clock;

// Notices that other copies can cause are shown at most once per sender and
// kind in any ten seconds, so a flood of datagrams cannot bury the desktop in
// message boxes.
class NoticeLimiter
{
public:
    explicit NoticeLimiter(const Clock &clock, int windowSeconds = 10);
    // True when this sender may raise this kind of notice now (and counts it).
    bool allow(const QString &sender, const QString &kind);

private:
    const Clock &mClock;
    int mWindowSeconds;
    QHash<QString, QDateTime> mLast;
};
