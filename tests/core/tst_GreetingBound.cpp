#include "core/GreetingBound.h"

#include "support/FakeClock.h"
#include "support/TestRegistry.h"

#include <QtTest>

// The cards tell users apart by who they are, not by the name they show,
// which two users can share at different moments.
class tst_GreetingBound : public QObject
{
    Q_OBJECT
private slots:
    void usersSharingANameKeepCardsOfTheirOwn();
};

void tst_GreetingBound::usersSharingANameKeepCardsOfTheirOwn()
{
    FakeClock clock;
    QStringList cards;
    GreetingBound bound(
        clock, [](const std::function<void()> &start) { start(); },
        [&](const GreetingBound::Card &card) { cards << card.name + ' ' + card.data; });
    const QString in = QStringLiteral("logged in."), out = QStringLiteral("logged out.");
    bound.notify(1, "KIM@PC-KIM", "Kim", in, {});
    // While Kim's card is up Sam leaves, another Sam comes, and Kim leaves.
    bound.notify(1, "SAM@PC-SAM", "Sam", out, {});
    bound.notify(1, "SAM@EVIL", "Sam", in, {});
    bound.notify(1, "KIM@PC-KIM", "Kim", out, {});
    // Then Kim comes back under a new name, and leaves again, while the
    // others wait: the last card naming him says so, by that name.
    bound.notify(1, "KIM@PC-KIM", "Kimberly", in, {});
    bound.notify(1, "KIM@PC-KIM", "Kimberly", out, {});
    for (int i = 0; i < 4; ++i) {
        bound.ended();
        clock.advanceMSecs(GreetingBound::kGapMs);
        bound.showHeld();
    }
    QCOMPARE(cards, (QStringList{"Kim logged in.", "Sam logged out.", "Sam logged in.",
                                 "Kimberly logged out."}));
}

VELMORA_TEST(tst_GreetingBound)
#include "tst_GreetingBound.moc"
