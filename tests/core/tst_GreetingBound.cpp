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
    // Then Kim comes back, takes a new name, and leaves again while the
    // others wait: the last card naming him says so, by that name; and a
    // user renamed while his card waits is named as he is now.
    bound.notify(1, "KIM@PC-KIM", "Kim", in, {});
    bound.renamed("KIM@PC-KIM", "Kimberly");
    bound.notify(1, "KIM@PC-KIM", "Kimberly", out, {});
    bound.notify(1, "ANN@PC-ANN", "Ann", in, {});
    bound.renamed("ANN@PC-ANN", "Annie");
    bound.renamed("NOBODY@PC-X", "Nobody");
    for (int i = 0; i < 5; ++i) {
        bound.ended();
        clock.advanceMSecs(GreetingBound::kGapMs);
        bound.showHeld();
    }
    QCOMPARE(cards, (QStringList{"Kim logged in.", "Sam logged out.", "Sam logged in.",
                                 "Kimberly logged out.", "Annie logged in."}));
}

VELMORA_TEST(tst_GreetingBound)
#include "tst_GreetingBound.moc"
