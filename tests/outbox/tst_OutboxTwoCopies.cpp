/*
 * Runs two program copies on a test network to check that items deleted in Outbox are never
 * delivered. Bob's copy starts first and queues an instant message and a file copy for ALICE on
 * PC2. An Outbox window over Bob's data folder then deletes both, and a second message is queued
 * after the window is gone. Only then does Alice's copy start. It must open exactly one offline
 * viewer holding only the second message, and Bob's copy must be asked to send nothing.
 */
#include "OutboxFixture.h"

#include "OutboxExe/OutboxContext.h"
#include "OutboxExe/frmOutbox.h"
#include "core/OfflineQueue.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "platform/SettingsStore.h"

#include "support/FakeWindowFactory.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QTextCharFormat>
#include <QTreeWidget>
#include <QtTest>

// Bob queues a message and a file for alice, who is off line; Outbox deletes
// the first message and the file; when alice comes on line she gets only what
// was queued after.
class tst_OutboxTwoCopies : public QObject
{
    Q_OBJECT
private slots:
    void deletedInOutboxIsNeverDelivered();
};

namespace {

// Each copy gets its host number and log-on name, and broadcasts to the addresses of hosts 2 and
// 3, the two copies this test starts.
std::unique_ptr<TestCopy> copyAt(int host, const QString &user)
{
    TestCopy::Options o;
    o.hostNumber = host;
    o.logOnName = user;
    o.broadcastTargets = {TestNetwork::hostAddress(2), TestNetwork::hostAddress(3)};
    return std::make_unique<TestCopy>(o);
}

// Queues one instant message in the given folder with a default character format and the current
// time; returns whether the write succeeded.
bool queue(const QString &folder, const QString &text)
{
    return OfflineQueue::WriteOfflineInstantMessage(folder, text, QTextCharFormat(),
                                                    QDateTime::currentDateTime());
}

} // namespace

void tst_OutboxTwoCopies::deletedInOutboxIsNeverDelivered()
{
    auto bob = copyAt(3, "bob");
    QVERIFY(ModCommon::Main(bob->ctx()));
    FakeWindowFactory bobWindows(bob->ctx());
    const QString folder = OfflineQueue::QueueFolder(bob->ctx(), "ALICE", "PC2", true);
    QVERIFY(!folder.isEmpty());
    QVERIFY(queue(folder, "first, to be taken back"));
    QFile source(bob->root() + "/plan.txt");
    QVERIFY(source.open(QIODevice::WriteOnly) && source.write("plan") == 4);
    source.close();
    // The test expects an empty list back from CopyFilesToOffline for its one file.
    QVERIFY(OfflineQueue::CopyFilesToOffline(folder, {source.fileName()}).isEmpty());

    {
        // The Outbox objects live inside this block, so the window and its settings are destroyed
        // before the second message is queued and Alice starts.
        SettingsStore settings(bob->root() + "/outbox.ini");
        ScriptedPrompt prompt;
        RecordingLauncher launcher;
        OutboxContext ctx{bob->ctx().paths.dataFolder, "Bob", settings, prompt, launcher};
        frmOutbox outbox(ctx);
        outbox.Load();
        // Each kind's node is found by the kind key in UserRole, because its text carries a count.
        // Each kind must list one ALICE@PC2 row, which SelectAll and DeleteSelectedItems then
        // remove.
        for (const char *kind : {"Mes", "Files"}) {
            const QTreeWidgetItem *root = outbox.tvwOutbox->topLevelItem(0);
            for (int i = 0; i < root->childCount(); ++i)
                if (root->child(i)->data(0, Qt::UserRole).toString() == QLatin1String(kind))
                    outbox.NodeClick(root->child(i));
            QCOMPARE(outbox.lvwItems->topLevelItemCount(), 1);
            QCOMPARE(outbox.lvwItems->topLevelItem(0)->text(0), QStringLiteral("ALICE@PC2"));
            outbox.SelectAll();
            outbox.DeleteSelectedItems();
            QCOMPARE(outbox.lvwItems->topLevelItemCount(), 0);
        }
    }
    QVERIFY(queue(folder, "second, still wanted"));

    auto alice = copyAt(2, "alice");
    // Alice's window factory exists before her Main runs; the test then waits for the one offline
    // viewer it records.
    FakeWindowFactory aliceWindows(alice->ctx());
    QVERIFY(ModCommon::Main(alice->ctx()));
    // QTRY_COMPARE keeps the event loop running until delivery happens or the wait times out.
    QTRY_COMPARE(aliceWindows.offline.size(), 1);
    FakeOfflineWindow *viewer = aliceWindows.offline.first();
    QTRY_COMPARE(viewer->shown.size(), 1);
    QVERIFY(viewer->shown.first().contains("second, still wanted"));
    QVERIFY(!viewer->shown.first().contains("first, to be taken back"));
    QVERIFY(bobWindows.sends.isEmpty()); // the file copy is not offered
    // Both start forms are unloaded to shut the copies down before they are destroyed.
    alice->ctx().startForm->Form_Unload();
    bob->ctx().startForm->Form_Unload();
}

VELMORA_TEST(tst_OutboxTwoCopies)
#include "tst_OutboxTwoCopies.moc"
