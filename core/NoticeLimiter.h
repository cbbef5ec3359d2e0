#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class Clock;

// Notices that other copies can cause are shown at most once per sender and
// kind in any ten seconds, and at most a few in those ten seconds whoever sent
// them, so a flood of datagrams from one address or from thousands cannot
// bury the desktop in message boxes.
class NoticeLimiter
{
public:
    // Notices of all senders together in one window of time.
    static constexpr int kMaxPerWindow = 5;

    explicit NoticeLimiter(const Clock &clock, int windowSeconds = 10);
    // True when this sender may raise this kind of notice now (and counts it).
    bool allow(const QString &sender, const QString &kind);
    // The notices refused so far.
    int refusedCount() const { return mRefused; }

private:
    bool withinWindow(const QDateTime &then, const QDateTime &now) const;

    const Clock &mClock;
    int mWindowSeconds;
    QHash<QString, QDateTime> mLast;
    QList<QDateTime> mRecent;
    int mRefused = 0;
};
