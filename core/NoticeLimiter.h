#pragma once

#include "platform/PromptService.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Clock;

// Notices that other copies can cause are shown at most once per sender and
// kind in any ten seconds, at most a few per sender in that time (his share),
// and at most a bounded number in that time whoever sent them. A flood of
// datagrams from one address or from thousands cannot bury the desktop in
// message boxes, and one sender's flood cannot use up the notices of others.
// Boxes nobody closes do not pile up either: past a few open at once, the
// next notices wait for one to be closed.
//
// What is refused is not forgotten: the senders held back are kept with how
// many of their notices were not shown, for one summary line each.
//
// Time is steady time, so a step of the clock neither frees nor freezes the
// bound, and counting costs no look at the time zone.
//
// What it keeps grows with the senders heard from in the last window, not
// with all there ever were: the notices allowed lately (a few dozen at most,
// the old ones swept when the tables pass four times the window's total)
// and the senders held back (kMaxHeldSenders lines, the rest counted
// together, each let go after six quiet windows). A notice asked for costs
// a few look-ups, whoever and however many ask.
class RepeatedWarnings;

class NoticeLimiter
{
public:
    struct Limits
    {
        int total;     // notices of all senders together in one window of time
        int perSender; // notices of one sender in one window of time
        int open;      // boxes shown through show() open at once; 0: no bound
    };
    // Notices of all senders together in one window of time, by default.
    static constexpr int kMaxPerWindow = 5;
    // The notices of the peers: each sender his own share, room for several,
    // and no more boxes on screen than a user closes at a glance.
    static constexpr Limits kPeerLimits{12, 2, 5};
    // Senders remembered in the summary; the rest are counted together.
    static constexpr int kMaxHeldSenders = 256;

    // warnings: where a sender held back is logged, a line a minute at most.
    NoticeLimiter(const Clock &clock, RepeatedWarnings &warnings, int windowSeconds = 10,
                  Limits limits = {kMaxPerWindow, kMaxPerWindow, 0});
    // True when this sender may raise this kind of notice now (and counts it).
    bool allow(const QString &sender, const QString &kind);
    // Shows the notice in a box of its own when allowed and while fewer than
    // the bound are open; false when it was refused (and held back).
    bool show(PromptService &prompt, const QString &sender, const QString &kind,
              const QString &text, const QString &title, PromptService::Icon icon);
    // As allow(), for a notice shown in a window of its own (a reminder a
    // peer sent), which counts among the boxes open: refused (and held back)
    // while as many are open as the bound lets be. The caller counts the
    // window it opens with opened().
    bool allowWindow(const QString &sender, const QString &kind);
    // Counts a window allowWindow() let open among the boxes open, until it is gone.
    void opened(QObject &window);
    // Boxes opened by show() and windows counted by opened() that are still open.
    int openBoxes() const { return *mOpen; }
    // The notices refused so far.
    int refusedCount() const { return mRefused; }

    struct Held
    {
        QString sender; // empty: the senders past those remembered
        int count = 0;
        qint64 lastMs = 0; // steady time of the last refusal
    };
    // The senders whose notices were refused lately, first held back first.
    QList<Held> heldBack() const { return mHeld; }
    // True when the last refusal added a sender to heldBack().
    bool heldBackGrew() const { return mHeldGrew; }

private:
    // Takes one box or window off the count of those open.
    std::function<void()> closer() const;
    bool withinWindow(qint64 thenMs, qint64 nowMs) const;
    void refuse(const QString &sender, qint64 nowMs, bool repeated);
    void hold(const QString &sender, qint64 nowMs);
    void forgetQuietHeld(qint64 nowMs);
    void forgetOld(qint64 nowMs);

    const Clock &mClock;
    RepeatedWarnings &mWarnings;
    qint64 mWindowMs;
    Limits mLimits;
    QHash<QString, qint64> mLast;
    QList<qint64> mRecent;
    QHash<QString, QList<qint64>> mBySender;
    QList<Held> mHeld;
    // Where each remembered sender stands in mHeld.
    QHash<QString, qsizetype> mHeldAt;
    qint64 mHeldSweptMs = 0;
    bool mHeldGrew = false;
    int mRefused = 0;
    // Shared with the boxes' close handlers, which may outlive this bound.
    std::shared_ptr<int> mOpen = std::make_shared<int>(0);
};
