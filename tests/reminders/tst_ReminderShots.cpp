#include "support/TestRegistry.h"

#include "ReminderFixture.h"

#include "reminders/frmReminders.h"
#include "reminders/frmRmdDisplay.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>

// Pictures of the reminders' windows for a person to look at; only when
// VELMORA_SHOTS names a folder.
class tst_ReminderShots : public QObject
{
    Q_OBJECT
private slots:
    void shots();
};

void tst_ReminderShots::shots()
{
    const QString dir = qEnvironmentVariable("VELMORA_SHOTS");
    if (dir.isEmpty())
        QSKIP("no shots asked for");
    ReminderFixture f(QDateTime(QDate(2026, 3, 2), QTime(9, 40)));
    f.list().add(ReminderFixture::row("03/02/2026 09:00:00 AM", 0, "Stand-up"));
    f.list().add(ReminderFixture::row("03/02/2026 09:15:00 AM", 1, "Send the report"));
    f.list().add(ReminderFixture::row("03/02/2026 10:30:00 AM", 3, "https://example.org"));
    f.list().add(ReminderFixture::row("03/01/2026 10:45:00 AM", 5, QString(), true));
    RemindersPane &pane = f.pane();
    pane.resize(260, 420);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.LoadSpcReminders(QDate(2026, 3, 2));
    pane.grid()->scrollToItem(pane.grid()->item(16, 2), QAbstractItemView::PositionAtTop);
    QVERIFY(pane.grab().save(dir + "/reminders-pane.png"));
    pane.grid()->scrollToBottom();
    QVERIFY(pane.grab().save(dir + "/reminders-pane-bottom.png"));

    pane.grid()->setCurrentCell(pane.GetRowByTag(660), 2);
    pane.DoReminderOperations(0);
    frmReminders *e = pane.editor();
    QVERIFY(e);
    e->cboType->setCurrentIndex(1);
    e->SetRecipients("Bob;Carol", "127.0.0.3;127.0.0.4");
    QVERIFY(QTest::qWaitForWindowExposed(e));
    QVERIFY(e->grab().save(dir + "/reminder-editor.png"));

    frmRmdDisplay *w = f.reminders->windows().Take();
    w->mSender = "Bob";
    w->mSenderData = "Bob@Pc3";
    w->mdetails = "The printer on the second floor is fixed.";
    w->LoadSettings(1, "03/02/2026 09:41:00 AM");
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->grab().save(dir + "/reminder-from-user.png"));
    w->close();

    // The question before shutting down, refused: the window has widened
    // for the line that says so. On a real screen the whole screen is kept
    // too, to see where the window stands.
    f.session.result = 2;
    frmRmdDisplay *refused = f.reminders->windows().Take();
    refused->LoadSettings(5, nullptr, QStringLiteral("03/02/2026 09:45:00 AM"));
    f.reminders->windows().Present(refused);
    QVERIFY(QTest::qWaitForWindowExposed(refused));
    refused->cmdYes_Click();
    const QImage drawn = refused->grab().toImage();
    QVERIFY(drawn.save(dir + "/reminder-refused.png"));
    // The screen, once it shows the window as drawn now.
    QScreen *screen = QGuiApplication::primaryScreen();
    const auto onScreen = [&] {
        return screen->grabWindow(0)
            .toImage()
            .copy(refused->geometry())
            .convertToFormat(drawn.format());
    };
    if (!screen->grabWindow(0).isNull()) {
        QTRY_VERIFY(onScreen() == drawn);
        QVERIFY(screen->grabWindow(0).save(dir + "/reminder-refused-screen.png"));
    }
}

VELMORA_TEST(tst_ReminderShots)
#include "tst_ReminderShots.moc"
