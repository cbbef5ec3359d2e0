#include "Greetings/GreetingSlot.h"
#include "Greetings/frmGreeting.h"
#include "platform/DesignFont.h"

#include "support/TestRegistry.h"

#include <QApplication>
#include <QFontInfo>
#include <QRegion>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

// The pop-up window: where it appears, what of it is seen, and that it goes.
class tst_frmGreeting : public QObject
{
    Q_OBJECT
private slots:
    void sitsAtTheLowerRightOfTheFreeArea_data();
    void sitsAtTheLowerRightOfTheFreeArea();
    void secondCardStandsAboveTheFirst();
    void onlyTheCardIsSeen();
    void showsPlainTextWithoutTakingTheFocus();
    void longNamesLeaveWhatHappenedInSight_data();
    void longNamesLeaveWhatHappenedInSight();
    void goesAwayWhenItsTimeIsUp();
};

void tst_frmGreeting::sitsAtTheLowerRightOfTheFreeArea_data()
{
    QTest::addColumn<QRect>("available");
    QTest::newRow("whole screen") << QRect(0, 0, 1024, 768);
    QTest::newRow("panel on the left and at the top") << QRect(64, 32, 1856, 1048);
}

void tst_frmGreeting::sitsAtTheLowerRightOfTheFreeArea()
{
    QFETCH(QRect, available);
    frmGreeting form(QStringLiteral("Anna\n logged in."));
    form.MakeLayered(available);

    // 1905 x 840 twips, 150 twips from the right edge and 450 twips above the bottom.
    QCOMPARE(form.size(), QSize(127, 56));
    QCOMPARE(form.pos(), QPoint(available.x() + available.width() - 127 - 10,
                                available.y() + available.height() - 56 - 30));
    QVERIFY(available.contains(form.geometry()));
}

void tst_frmGreeting::secondCardStandsAboveTheFirst()
{
    QTemporaryDir folder;
    const QRect available(0, 0, 1024, 768);
    auto first = std::make_unique<GreetingSlot>(folder.path());
    GreetingSlot second(folder.path());
    QCOMPARE(first->index(), 0);
    QCOMPARE(second.index(), 1);
    frmGreeting lower(QStringLiteral("Anna\n logged in."));
    frmGreeting upper(QStringLiteral("Bob\n logged in."));
    lower.MakeLayered(available, first->index());
    upper.MakeLayered(available, second.index());
    QVERIFY(!lower.geometry().intersects(upper.geometry()));
    QCOMPARE(upper.x(), lower.x());
    QVERIFY(available.contains(upper.geometry()));
    // The first card gone, its place is free for the next one.
    first.reset();
    QCOMPARE(GreetingSlot(folder.path()).index(), 0);
    // A stack taller than the screen wraps round rather than leave it.
    frmGreeting high(QStringLiteral("Carol\n logged in."));
    high.MakeLayered(QRect(0, 0, 400, 150), 5);
    QVERIFY(QRect(0, 0, 400, 150).contains(high.geometry()));
}

void tst_frmGreeting::onlyTheCardIsSeen()
{
    frmGreeting form(QStringLiteral("Message\n received"));
    form.MakeLayered(QRect(0, 0, 800, 600));
    const QRegion seen = form.mask();

    // The card's body and edge stay; the white beside and below it is gone,
    // as are the corners cut off by the card's rounding.
    QVERIFY(seen.contains(QPoint(60, 26)));
    QVERIFY(seen.contains(QPoint(0, 26)));
    QVERIFY(seen.contains(QPoint(122, 26)));
    QVERIFY(!seen.contains(QPoint(124, 26)));
    QVERIFY(!seen.contains(QPoint(60, 54)));
    QVERIFY(!seen.contains(QPoint(0, 0)));
    QVERIFY(!seen.contains(QPoint(126, 55)));
    QVERIFY(seen.boundingRect().intersects(form.lblStatus->geometry()));
    QVERIFY(seen.boundingRect().width() <= 123 && seen.boundingRect().height() <= 53);
}

void tst_frmGreeting::showsPlainTextWithoutTakingTheFocus()
{
    frmGreeting form(QStringLiteral("<b>Anna</b>\n logged in."));
    QCOMPARE(form.lblStatus->textFormat(), Qt::PlainText);
    QCOMPARE(form.lblStatus->text(), QStringLiteral("<b>Anna</b>\n logged in."));
    QCOMPARE(form.lblStatus->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x80));

    QVERIFY(form.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Whether the desktop honours these is its own affair (the offscreen test
    // platform activates every window it shows); they are what asks it.
    QCOMPARE(form.windowType(), Qt::Tool);
    QVERIFY(form.testAttribute(Qt::WA_ShowWithoutActivating));
}

void tst_frmGreeting::longNamesLeaveWhatHappenedInSight_data()
{
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("shown"); // a pattern; … is the ellipsis
    // Each name is shortened on its own: the card still reads as so many
    // people, with the words between them, the count and the event whole.
    QTest::newRow("two long names")
        << "Alexandra Konstantinopoulou and Bartholomew Featherstonehaugh\n logged in."
        << "^Ale[a-z]*… and Bar[a-z]*…\n logged in\\.$";
    QTest::newRow("a short name and a long one")
        << "Dan and Bartholomew Featherstonehaugh\n logged out."
        << "^Dan and Barth[^…]*…\n logged out\\.$";
    // Cut down to a letter or two, the last name joins the count instead.
    QTest::newRow("two names and a count")
        << "Margaret Thompson, Christopher Williams and 4 others\n logged in."
        << "^Marg[^…]*… and 5 others\n logged in\\.$";
    QTest::newRow("two short names and a count") << "Dan, Eve and 12 others\n logged out."
                                                 << "^Dan and 13 others\n logged out\\.$";
    QTest::newRow("a short name, a long one and a count")
        << "Dan, Bartholomew Featherstonehaugh and 2 others\n logged in."
        << "^Dan and 3 others\n logged in\\.$";
    QTest::newRow("one long name") << "Alexandra Konstantinopoulou-Featherstonehaugh\n logged in."
                                   << "^Alex[^…]*…[a-z]+\n logged in\\.$";
    QTest::newRow("a notice that fits is left as it is")
        << "Dan, Eve and 3 others\n logged in."
        << "^Dan, Eve and 3 others\n logged in\\.$";
}

void tst_frmGreeting::longNamesLeaveWhatHappenedInSight()
{
    QFETCH(QString, notice);
    QFETCH(QString, shown);
    // In the font the program shows it in.
    QVERIFY(DesignFont::Install());
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Tahoma"));
    frmGreeting form(notice);
    const QLabel &label = *form.lblStatus;
    // All of it laid out within the label, on the two lines it has room for.
    const QRect room(QPoint(0, 0), label.size());
    const QFontMetrics metrics(label.font());
    QVERIFY(metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, label.text()).height() <=
            room.height());
    QVERIFY(metrics.horizontalAdvance(label.text().section('\n', 0, 0)) <= room.width());
    QVERIFY2(QRegularExpression(shown).match(label.text()).hasMatch(), qPrintable(label.text()));
}

void tst_frmGreeting::goesAwayWhenItsTimeIsUp()
{
    frmGreeting form(QStringLiteral("Anna\n logged out."), 50ms);
    QCOMPARE(frmGreeting(QString()).tmrShow.interval(), 3000);

    QSignalSpy unloaded(&form, &frmGreeting::Unloaded);
    form.Load(QRect(0, 0, 800, 600));
    QVERIFY(form.isVisible());
    QVERIFY(form.tmrShow.isActive());
    QVERIFY(unloaded.wait(5000));
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(!form.isVisible());
    QVERIFY(!form.tmrShow.isActive());
}

VELMORA_TEST(tst_frmGreeting)
#include "tst_frmGreeting.moc"
