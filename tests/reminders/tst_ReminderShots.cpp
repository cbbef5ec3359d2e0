#include "support/TestRegistry.h"

#include "ReminderFixture.h"

#include "reminders/frmReminders.h"
#include "reminders/frmRmdDisplay.h"

#include <QComboBox>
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
}

VELMORA_TEST(tst_ReminderShots)
#include "tst_ReminderShots.moc"
