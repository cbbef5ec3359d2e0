#include "core/NoticeLimiter.h"
#include "core/OwnAnnouncements.h"
#include "core/PeerWindowBudget.h"
#include "core/RepeatedWarnings.h"

#include "support/CategoryWarnings.h"
#include "support/FakeClock.h"
#include "support/ScaleCost.h"
#include "support/TestRegistry.h"

#include <QWidget>
#include <QtTest>

#include <numeric>

// The notices and windows that other copies can make this copy show stay
// within their bounds however many senders ask, and what each asking costs
// stays as it is with a hundred senders.
class tst_PeerCausedBounds : public QObject
{
    Q_OBJECT
private slots:
    void noticesStayBoundedWhateverTheSenders_data();
    void noticesStayBoundedWhateverTheSenders();
    void windowsStayBoundedWhateverThePeers_data();
    void windowsStayBoundedWhateverThePeers();
    void nameAnswerIsTakenOnceWhateverTheReach_data();
    void nameAnswerIsTakenOnceWhateverTheReach();
};

namespace {

QString noticeSender(int n)
{
    return QStringLiteral("10.%1.%2.%3").arg(n / 65536).arg(n / 256 % 256).arg(n % 256);
}

// The limiter of the peers' notices after senders have each asked for one
// within one window of time.
struct NoticeFlood
{
    explicit NoticeFlood(int senders)
    {
        for (int n = 0; n < senders; ++n)
            allowed += limiter.allow(noticeSender(n), QStringLiteral("Chat")) ? 1 : 0;
    }
    FakeClock clock;
    RepeatedWarnings warnings{clock};
    NoticeLimiter limiter{clock, warnings, 10, NoticeLimiter::kPeerLimits};
    int allowed = 0;
};

} // namespace

void tst_PeerCausedBounds::noticesStayBoundedWhateverTheSenders_data()
{
    ScaleCost::addSizeRows("senders");
}

void tst_PeerCausedBounds::noticesStayBoundedWhateverTheSenders()
{
    QFETCH(int, senders);
    CategoryWarnings log("velmora.core");
    NoticeFlood flood(senders);
    const int shown = std::min(senders, NoticeLimiter::kPeerLimits.total);
    QCOMPARE(flood.allowed, shown);
    QCOMPARE(flood.limiter.refusedCount(), senders - shown);
    // Every refusal is counted in the summary, in a bounded number of lines.
    const QList<NoticeLimiter::Held> held = flood.limiter.heldBack();
    QVERIFY(held.size() <= NoticeLimiter::kMaxHeldSenders);
    QCOMPARE(std::accumulate(held.cbegin(), held.cend(), 0,
                             [](int sum, const NoticeLimiter::Held &h) { return sum + h.count; }),
             senders - shown);
    if (senders > shown + NoticeLimiter::kMaxHeldSenders)
        QVERIFY(held.last().sender.isEmpty());
    // The log hears of it once, not once a sender.
    QCOMPARE(log.lines().size(), senders > shown ? 1 : 0);

    // A further stranger's notice costs what it costs among a hundred.
    std::unique_ptr<NoticeFlood> atSize;
    std::unique_ptr<NoticeFlood> at100;
    const auto ask = [](NoticeFlood &n, int i) {
        n.limiter.allow(noticeSender(1000000 + i), QStringLiteral("Chat"));
    };
    const double costAtSize = ScaleCost::nsPerEvent(
        1000, [&](int i) { ask(*atSize, i); },
        [&] { atSize = std::make_unique<NoticeFlood>(senders); });
    const double costAt100 = ScaleCost::nsPerEvent(
        1000, [&](int i) { ask(*at100, i); }, [&] { at100 = std::make_unique<NoticeFlood>(100); });
    QVERIFY2(ScaleCost::flat(costAtSize, costAt100),
             ScaleCost::told(costAtSize, costAt100, senders));

    // Once the window has passed, notices are shown again: nothing stays held for good.
    flood.clock.advanceSeconds(11);
    QVERIFY(flood.limiter.allow(noticeSender(2000000), QStringLiteral("Chat")));
}

void tst_PeerCausedBounds::windowsStayBoundedWhateverThePeers_data()
{
    ScaleCost::addSizeRows("senders");
}

void tst_PeerCausedBounds::windowsStayBoundedWhateverThePeers()
{
    QFETCH(int, senders);
    const auto open = [](PeerWindowBudget &budget, std::vector<std::unique_ptr<QWidget>> &windows,
                         int &told) {
        if (!budget.hasRoom()) {
            told += budget.dropped() ? 1 : 0;
            return;
        }
        windows.push_back(std::make_unique<QWidget>());
        budget.opened(windows.back().get());
    };
    PeerWindowBudget budget;
    std::vector<std::unique_ptr<QWidget>> windows;
    int told = 0;
    for (int n = 0; n < senders; ++n)
        open(budget, windows, told);
    const int bound = PeerWindowBudget::kMaxWindows;
    QCOMPARE(int(windows.size()), std::min(senders, bound));
    QCOMPARE(budget.droppedCount(), std::max(0, senders - bound));
    // The user hears of the full budget once, however many are dropped.
    QCOMPARE(told, senders > bound ? 1 : 0);

    // A peer's message past the bound costs what it costs past it by a hundred.
    PeerWindowBudget full;
    std::vector<std::unique_ptr<QWidget>> fullWindows;
    int fullTold = 0;
    for (int n = 0; n < bound; ++n)
        open(full, fullWindows, fullTold);
    const double costAtSize =
        ScaleCost::nsPerEvent(senders, [&](int) { open(full, fullWindows, fullTold); });
    const double costAt100 =
        ScaleCost::nsPerEvent(100, [&](int) { open(full, fullWindows, fullTold); });
    QVERIFY2(ScaleCost::flat(costAtSize, costAt100),
             ScaleCost::told(costAtSize, costAt100, senders));

    // A window closed makes room for one more, and a new overflow is told again.
    if (!windows.empty()) {
        windows.erase(windows.begin());
        open(budget, windows, told);
        QCOMPARE(int(windows.size()), std::min(senders, bound));
        open(budget, windows, told);
        QCOMPARE(told, senders > bound ? 2 : 0);
    }
}

void tst_PeerCausedBounds::nameAnswerIsTakenOnceWhateverTheReach_data()
{
    ScaleCost::addSizeRows("users");
}

// A name change goes to every user one by one: one announcement, which any
// of them may answer "taken" once, and whose addresses are let go then.
void tst_PeerCausedBounds::nameAnswerIsTakenOnceWhateverTheReach()
{
    QFETCH(int, users);
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
    const auto announce = [&](OwnAnnouncements &own, int n) {
        for (int i = 0; i < n; ++i)
            own.announcedTo(noticeSender(i), now);
    };
    OwnAnnouncements own;
    announce(own, users);
    int taken = 0;
    for (int i = users - 1; i >= 0; --i)
        taken += own.takeNameAnswer(noticeSender(i), now.addSecs(1)) ? 1 : 0;
    QCOMPARE(taken, 1);
    QVERIFY(!own.takeNameAnswer(noticeSender(0), now.addSecs(1)));
    // A stranger the announcement did not go to is no answer.
    announce(own, users);
    QVERIFY(!own.takeNameAnswer(noticeSender(users), now.addSecs(1)));

    OwnAnnouncements atSize;
    OwnAnnouncements at100;
    const auto answer = [&](OwnAnnouncements &a, int n, int i) {
        a.announcedTo(noticeSender(n + i), now);
        a.takeNameAnswer(noticeSender(n + i + 1), now);
    };
    const double costAtSize = ScaleCost::nsPerEvent(
        1000, [&](int i) { answer(atSize, users, i); }, [&] { announce(atSize, users); });
    const double costAt100 = ScaleCost::nsPerEvent(
        1000, [&](int i) { answer(at100, 100, i); }, [&] { announce(at100, 100); });
    QVERIFY2(ScaleCost::flat(costAtSize, costAt100), ScaleCost::told(costAtSize, costAt100, users));
}

VELMORA_TEST(tst_PeerCausedBounds)
#include "tst_PeerCausedBounds.moc"
