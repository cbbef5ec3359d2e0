#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class Clock;

// Notices that other copies can cause are shown at most once per sender and
// kind in any ten seconds, at most a few per sender in that time (his share),
// and at most a bounded number in that time whoever sent them. A flood of
// datagrams from one address or from thousands cannot bury the desktop in
// message boxes, and one sender's flood cannot use up the notices of others.
//
// What is refused is not forgotten: the senders held back are kept with how
// many of their notices were not shown, for one summary line each.
class NoticeLimiter
{
public:
    struct Limits
    {
        int total;     // notices of all senders together in one window of time
        int perSender; // notices of one sender in one window of time
    };
    // Notices of all senders together in one window of time, by default.
    static constexpr int kMaxPerWindow = 5;
    // The notices of the peers: each sender his own share, and room for several.
    static constexpr Limits kPeerLimits{12, 2};
    // Senders remembered in the summary; the rest are counted together.
    static constexpr int kMaxHeldSenders = 256;

    explicit NoticeLimiter(const Clock &clock, int windowSeconds = 10,
                           Limits limits = {kMaxPerWindow, kMaxPerWindow});
    // True when this sender may raise this kind of notice now (and counts it).
    bool allow(const QString &sender, const QString &kind);
    // The notices refused so far.
    int refusedCount() const { return mRefused; }

    struct Held
    {
        QString sender; // empty: the senders past those remembered
        int count = 0;
        QDateTime last;
    };
    // The senders whose notices were refused lately, first held back first.
    QList<Held> heldBack() const;
    // True when the last refusal added a sender to heldBack().
    bool heldBackGrew() const { return mHeldGrew; }

private:
    bool withinWindow(const QDateTime &then, const QDateTime &now) const;
    void hold(const QString &sender, const QDateTime &now);
    void forgetOld(const QDateTime &now);

    const Clock &mClock;
    int mWindowSeconds;
    Limits mLimits;
    QHash<QString, QDateTime> mLast;
    QList<QDateTime> mRecent;
    QHash<QString, QList<QDateTime>> mBySender;
    QList<Held> mHeld;
    bool mHeldGrew = false;
    int mRefused = 0;
};
