#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/ModOffline.h"
#include "core/ModSend.h"
#include "core/OfflineQueue.h"
#include "core/ProgramStart.h"
#include "core/UserDirectory.h"
#include "core/frmStart.h"

#include "support/FakeWindowFactory.h"
#include "support/LockHolder.h"
#include "support/RecordSink.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextCharFormat>
#include <QtTest>

// What waits in a recipient's folder reaches him when he comes on line: the
// queued messages as CHF pieces, the file copies through send windows.
class tst_OfflineDelivery : public QObject
{
    Q_OBJECT
private slots:
    void queueFolder_data();
    void queueFolder();
    void queuedMessageAndCopiesReachAUserWhoComesOnLine();
    void leftoverGoesFirstAndANewMessageWaitsItsTurn();
    void refusedOrEmptyMessages();
    void queuedItemsGoUnaskedOnlyWhereTheUserWasLastKnown_data();
    void queuedItemsGoUnaskedOnlyWhereTheUserWasLastKnown();
    void addressIsNotedWhereTheUserWasFirstHeardFrom();
    void aLateYesChangesNothingOnceTheUserIsBack_data();
    void aLateYesChangesNothingOnceTheUserIsBack();
    void aMessageQueuedWhileTheQueueIsHeldGoesInItsDelivery();
};

namespace {

std::unique_ptr<TestCopy> copyAt(int host, const QString &user)
{
    TestCopy::Options o;
    o.hostNumber = host;
    o.logOnName = user;
    o.broadcastTargets = {TestNetwork::hostAddress(2), TestNetwork::hostAddress(3)};
    return std::make_unique<TestCopy>(o);
}

std::unique_ptr<TestCopy> startCopy(int host, const QString &user)
{
    auto copy = copyAt(host, user);
    if (!ModCommon::Main(copy->ctx()))
        return nullptr;
    return copy;
}

void stop(TestCopy &copy)
{
    copy.ctx().startForm->Form_Unload();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList everyFile(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList pieces(const RecordSink &sink)
{
    QStringList out;
    for (const RecordSink::Received &r : sink.received)
        out << r.record.f0 + QLatin1Char(' ') + r.record.f1 + QLatin1Char(' ') + r.record.f6;
    return out;
}

// bob on host 3 with a queue folder for carol, a bare peer on host 4.
struct QueueForCarol
{
    std::unique_ptr<TestCopy> bob = startCopy(3, "bob");
    RecordSink carol{TestNetwork::hostAddress(4)};
    QString folder = bob ? OfflineQueue::QueueFolder(bob->ctx(), "CAROL", "PC4", true) : QString();

    ~QueueForCarol()
    {
        if (bob)
            stop(*bob);
    }
    bool ready() const { return bob && carol.isBound() && !folder.isEmpty(); }
    QString to() const { return carol.address().toString(); }
    // Read through bob's file writer, and sent once read.
    void deliver()
    {
        ModOffline::SendQueuedOfflineMessage(bob->ctx(), to(), folder);
        bob->settleWrites();
    }
};

} // namespace

void tst_OfflineDelivery::queueFolder_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing, not to be made") << "BOB"
                                             << "PC5" << QString() << false << QString();
    QTest::newRow("missing, made") << "BOB"
                                   << "PC5" << QString() << true << "BOB@PC5";
    QTest::newRow("found in other letters") << "bob"
                                            << "pc5"
                                            << "BOB@PC5" << false << "BOB@PC5";
    QTest::newRow("separator in the user") << "../BOB"
                                           << "PC5" << QString() << true << QString();
    QTest::newRow("parent folder as host") << "BOB"
                                           << "../.." << QString() << true << QString();
    QTest::newRow("backslash") << "A\\B"
                               << "PC5" << QString() << true << QString();
    QTest::newRow("control character") << "BO\x01"
                                          "B"
                                       << "PC5" << QString() << true << QString();
    QTest::newRow("no host") << "BOB" << QString() << QString() << true << QString();
}

void tst_OfflineDelivery::queueFolder()
{
    QFETCH(QString, user);
    QFETCH(QString, host);
    QFETCH(QString, existing);
    QFETCH(bool, create);
    QFETCH(QString, expected);
    auto copy = startCopy(2, "alice");
    QVERIFY(copy);
    const QString data = copy->ctx().paths.dataFolder;
    if (!existing.isEmpty())
        QVERIFY(QDir(data).mkdir(existing));
    // A fresh QDir each time: one keeps the listing it read first.
    auto list = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    };
    const QStringList documentsBefore = list(copy->ctx().paths.documents);
    QStringList dataAfter = list(data);
    if (existing.isEmpty() && !expected.isEmpty())
        dataAfter << expected;
    dataAfter.sort();

    const QString folder = OfflineQueue::QueueFolder(copy->ctx(), user, host, create);
    QCOMPARE(folder, expected.isEmpty() ? QString() : data + QLatin1Char('/') + expected);
    QCOMPARE(list(copy->ctx().paths.documents), documentsBefore);
    QCOMPARE(list(data), dataAfter);
    stop(*copy);
}

void tst_OfflineDelivery::queuedMessageAndCopiesReachAUserWhoComesOnLine()
{
    auto bob = startCopy(3, "bob");
    QVERIFY(bob);
    FakeWindowFactory bobWindows(bob->ctx());
    // Queued while the folder was named in other letters than alice announces.
    const QString folder = bob->ctx().paths.dataFolder + QStringLiteral("/alice@pc2");
    QVERIFY(QDir().mkpath(folder));
    const QString text =
        QStringLiteral("{\\rtf1 ") + QString(9000, QLatin1Char('x')) + QStringLiteral("}");
    QVERIFY(writeFile(folder + "/instant.mes", text.toLatin1()));
    for (const char *name : {"File@D@report.txt", "file@d@a@D@b.txt", "notes.txt", "FileX@D@y"})
        QVERIFY(writeFile(folder + QLatin1Char('/') + QLatin1String(name), "data"));
    // Alice was at her address when they were queued: they go to her unasked.
    OfflineQueue::SetQueuedAddress(folder, TestNetwork::address(2));
    // Somebody else has nothing queued, and gets no folder either.
    MessageRecord other;
    other.f2 = TestNetwork::address(9);
    other.f3 = QStringLiteral("DAVE");
    ModOffline::SendQueuedOfflineFiles(bob->ctx(), other);
    QVERIFY(bobWindows.sends.isEmpty());
    QCOMPARE(UserDirectory::GetContactFolder(bob->ctx(), "DAVE", other.f2), QString());

    auto alice = copyAt(2, "alice");
    FakeWindowFactory aliceWindows(alice->ctx());
    QVERIFY(ModCommon::Main(alice->ctx()));

    QTRY_COMPARE(aliceWindows.offline.size(), 1);
    FakeOfflineWindow *viewer = aliceWindows.offline.first();
    QTRY_COMPARE(viewer->shown.size(), 1);
    QVERIFY(viewer->shown.first().endsWith(QLatin1Char(':') + text));

    const QString to = QStringLiteral("ALICE ") + TestNetwork::address(2) + QLatin1Char(' ');
    QStringList requests;
    for (const auto &w : bobWindows.sends) {
        QVERIFY(w->started);
        requests << w->request();
    }
    QCOMPARE(requests, (QStringList{to + "File^report.txt^" + folder + " Offline",
                                    to + "File^a@D@b.txt^" + folder + " Offline"}));
    // The message is gone once sent; the copies stay for their send windows.
    bob->settleWrites();
    QCOMPARE(everyFile(folder), (QStringList{"File@D@report.txt", "FileX@D@y", "file@d@a@D@b.txt",
                                             "last address", "notes.txt"}));
    stop(*alice);
    stop(*bob);
}

void tst_OfflineDelivery::leftoverGoesFirstAndANewMessageWaitsItsTurn()
{
    QueueForCarol q;
    QVERIFY(q.ready());
    // A delivery that broke off after taking its message...
    QVERIFY(writeFile(q.folder + "/instant.mes", "{\\rtf1 first}"));
    const auto taken = OfflineQueue::TakeForDelivery(q.folder, CodePage::windows1252());
    QVERIFY(taken);
    QCOMPARE(taken->text, QStringLiteral("{\\rtf1 first}"));
    // ... while a new message was queued: it must not be lost with the old one.
    QVERIFY(writeFile(q.folder + "/instant.mes", "{\\rtf1 second}"));
    QCOMPARE(OfflineQueue::TakeForDelivery(q.folder, CodePage::windows1252())->text,
             QStringLiteral("{\\rtf1 first}"));

    q.deliver();
    QVERIFY(q.carol.waitFor(2));
    QCOMPARE(pieces(q.carol), (QStringList{"CHF {\\rtf1 first} end", "CHF {\\rtf1 second} end"}));
    QCOMPARE(everyFile(q.folder), QStringList());
}

void tst_OfflineDelivery::refusedOrEmptyMessages()
{
    QueueForCarol q;
    QVERIFY(q.ready());
    // A message the socket does not take stays queued for the next time.
    QVERIFY(writeFile(q.folder + "/instant.mes", "{\\rtf1 kept}"));
    ModOffline::SendQueuedOfflineMessage(q.bob->ctx(), QStringLiteral("no address"), q.folder);
    q.bob->settleWrites();
    QCOMPARE(everyFile(q.folder).size(), 1);
    q.deliver();
    QVERIFY(q.carol.waitFor(1));
    QCOMPARE(pieces(q.carol), QStringList{"CHF {\\rtf1 kept} end"});
    QCOMPARE(everyFile(q.folder), QStringList());

    // An empty queue file goes without a record: the next record is the first to arrive.
    q.carol.received.clear();
    QVERIFY(writeFile(q.folder + "/instant.mes", ""));
    q.deliver();
    QCOMPARE(everyFile(q.folder), QStringList());
    ModSend::SendQuitMsg(q.bob->ctx(), q.to());
    QVERIFY(q.carol.waitFor(1));
    QCOMPARE(q.carol.received.first().record.f0, QStringLiteral("QUT"));
}

void tst_OfflineDelivery::queuedItemsGoUnaskedOnlyWhereTheUserWasLastKnown_data()
{
    QTest::addColumn<QString>("noted"); // where carol was known: "carol", "other", ""
    QTest::addColumn<bool>("message");
    QTest::addColumn<bool>("file");
    QTest::addColumn<QString>("nick"); // what her log-in says of her
    QTest::addColumn<QString>("gender");
    QTest::addColumn<QString>("listed"); // her list entry before: "name|gender", or ""
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question"); // %1 carol's address, %2 the other one
    QTest::addColumn<bool>("delivered");
    QTest::newRow("where she was") << "carol" << true << true << ""
                                   << ""
                                   << "" << false << QString() << true;
    QTest::newRow("elsewhere, no")
        << "other" << true << false << ""
        << ""
        << "" << false
        << "Messages are queued for Carol@Pc4, who is known at %2 and now announces himself "
           "from %1. Send them to %1?"
        << false;
    QTest::newRow("elsewhere, yes")
        << "other" << false << true << "Carol"
        << "Female"
        << "" << true
        << "Files are queued for Carol, who is known at %2 and now announces herself from "
           "%1. Send them to %1?"
        << true;
    QTest::newRow("never known, yes")
        << "" << true << true << "Carol Ann"
        << "FEMALE"
        << "" << true
        << "Messages and files are queued for Carol Ann. Velmora never knew where she was; she "
           "now announces herself from %1. Send them to %1?"
        << true;
    // The claim's own name and gender are what anybody can type: the question
    // names her as she was known.
    QTest::newRow("elsewhere, under another name")
        << "other" << true << false << "Totally Legit"
        << "MALE"
        << "Carol Hunt|FEMALE" << false
        << "Messages are queued for Carol Hunt, who is known at %2 and now announces herself "
           "from %1. Send them to %1?"
        << false;
}

void tst_OfflineDelivery::queuedItemsGoUnaskedOnlyWhereTheUserWasLastKnown()
{
    QFETCH(QString, noted);
    QFETCH(bool, message);
    QFETCH(bool, file);
    QFETCH(QString, nick);
    QFETCH(QString, gender);
    QFETCH(QString, listed);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(bool, delivered);
    QueueForCarol q;
    QVERIFY(q.ready());
    FakeWindowFactory windows(q.bob->ctx());
    const QString other = TestNetwork::address(9);
    if (message)
        QVERIFY(writeFile(q.folder + "/instant.mes", "{\\rtf1 plan}"));
    if (file)
        QVERIFY(writeFile(q.folder + "/File@D@plan.txt", "plan"));
    if (!noted.isEmpty())
        OfflineQueue::SetQueuedAddress(q.folder, noted == "carol" ? q.to() : other);
    q.bob->prompt().script(yes ? PromptService::Answer::Yes : PromptService::Answer::No);
    if (!listed.isEmpty()) {
        LastUserEntry entry;
        entry.displayName = listed.section(QLatin1Char('|'), 0, 0);
        entry.gender = listed.section(QLatin1Char('|'), 1);
        // Met there on days of its own, so one claim does not move her.
        entry.noted = HeardAt{other, 5, QDate::currentDate().addDays(-1)};
        entry.daysSeen = 5;
        entry.lastSeen = entry.noted.lastDay;
        q.bob->ctx().lvwLastUsers.set(QStringLiteral("CAROL@PC4"), entry);
    }

    MessageRecord lgn;
    lgn.f0 = QStringLiteral("LGN");
    lgn.f1 = QStringLiteral("PC4");
    lgn.f2 = q.to();
    lgn.f3 = QStringLiteral("carol");
    lgn.f4 = nick;
    lgn.f7 = gender;
    q.bob->ctx().startForm->presence().AddUserFromRecord(lgn);
    q.bob->settleWrites();

    QStringList asked;
    for (const ScriptedPrompt::Shown &shown : q.bob->prompt().shown()) {
        if (shown.question)
            asked << shown.text;
    }
    QCOMPARE(asked, question.isEmpty() ? QStringList() : QStringList{question.arg(q.to(), other)});
    QCOMPARE(windows.sends.size(), delivered && file ? 1 : 0);
    QCOMPARE(QFile::exists(q.folder + "/instant.mes"), message && !delivered);
    const QStringList heard = q.carol.takeAnswerTexts(q.bob->ctx());
    QCOMPARE(heard.contains(QStringLiteral("CHF {\\rtf1 plan}")), message && delivered);
    // Once she took them there, that is where she is known.
    if (delivered && file)
        QCOMPARE(OfflineQueue::QueuedAddress(q.folder), q.to());
}

void tst_OfflineDelivery::addressIsNotedWhereTheUserWasFirstHeardFrom()
{
    QueueForCarol q;
    QVERIFY(q.ready());
    AppContext &ctx = q.bob->ctx();
    MessageRecord usr;
    usr.f0 = QStringLiteral("USR");
    usr.f1 = QStringLiteral("PC4");
    usr.f2 = q.to();
    usr.f3 = QStringLiteral("carol");
    usr.f4 = QStringLiteral("Carol");
    ctx.startForm->presence().AddUserFromRecord(usr);
    ctx.startForm->presence().RemoveFromUserList(q.to());
    QVERIFY(!ctx.Users.value(q.to()));
    // Somebody else comes and goes under her names, and under another
    // display name: neither her address nor her name in the list move.
    MessageRecord impostor = usr;
    impostor.f2 = TestNetwork::address(9);
    impostor.f4 = QStringLiteral("Not Carol");
    ctx.startForm->presence().AddUserFromRecord(impostor);
    ctx.startForm->presence().RefreshUserEntry(impostor.f2, 2, impostor.f4);
    ctx.startForm->presence().RemoveFromUserList(impostor.f2);
    QCOMPARE(ctx.lvwLastUsers.find(QStringLiteral("CAROL@PC4"))->displayName,
             QStringLiteral("Carol"));
    // Off line now: what is queued for her after this still knows where she was,
    // also across a restart of the copy.
    QCOMPARE(OfflineQueue::LastKnownAddress(ctx, QStringLiteral("CAROL@PC4")), q.to());
    ModOffline::SaveLastUsers(ctx);
    q.bob->settleWrites();
    ctx.lvwLastUsers.remove(QStringLiteral("CAROL@PC4"));
    ModOffline::LoadLastUsers(ctx);
    QCOMPARE(OfflineQueue::LastKnownAddress(ctx, QStringLiteral("CAROL@PC4")), q.to());
    // A note kept for what already waits stays; a fresh queue takes the new one.
    OfflineQueue::NoteQueuedAddress(q.folder, TestNetwork::address(9), true);
    OfflineQueue::NoteQueuedAddress(q.folder, q.to(), false);
    QCOMPARE(OfflineQueue::QueuedAddress(q.folder), TestNetwork::address(9));
    OfflineQueue::NoteQueuedAddress(q.folder, q.to(), true);
    QCOMPARE(OfflineQueue::QueuedAddress(q.folder), q.to());
}

void tst_OfflineDelivery::aLateYesChangesNothingOnceTheUserIsBack_data()
{
    QTest::addColumn<bool>("message"); // a message waits, else a file copy
    QTest::newRow("a message, delivered when she came back") << true;
    QTest::newRow("a file, offered when she came back") << false;
}

// Bob leaves open the question whether what waits for Carol may go to an
// address she was never known at; meanwhile the real Carol comes back where
// she is known. Bob's Yes then must not make the other address hers.
void tst_OfflineDelivery::aLateYesChangesNothingOnceTheUserIsBack()
{
    QFETCH(bool, message);
    QueueForCarol q;
    QVERIFY(q.ready());
    AppContext &ctx = q.bob->ctx();
    FakeWindowFactory windows(ctx);
    const QString impostor = TestNetwork::address(9);
    const QString key = QStringLiteral("CAROL@PC4");
    LastUserEntry entry;
    entry.displayName = QStringLiteral("Carol");
    entry.gender = QStringLiteral("FEMALE");
    entry.noted = HeardAt{q.to(), 5, QDate::currentDate().addDays(-1)};
    ctx.lvwLastUsers.set(key, entry);
    if (message)
        QVERIFY(writeFile(q.folder + "/instant.mes", "{\\rtf1 plan}"));
    else
        QVERIFY(writeFile(q.folder + "/File@D@plan.txt", "plan"));
    OfflineQueue::SetQueuedAddress(q.folder, q.to());
    q.bob->prompt().holdAnswers();

    MessageRecord lgn;
    lgn.f0 = QStringLiteral("LGN");
    lgn.f1 = QStringLiteral("PC4");
    lgn.f2 = impostor;
    lgn.f3 = QStringLiteral("carol");
    ctx.startForm->presence().AddUserFromRecord(lgn);
    QCOMPARE(q.bob->prompt().heldCount(), 1);
    // The real Carol, where she is known: what waits goes to her unasked.
    lgn.f2 = q.to();
    ctx.startForm->presence().AddUserFromRecord(lgn);
    q.bob->settleWrites();
    QCOMPARE(windows.sends.size(), message ? 0 : 1);
    if (message) {
        QVERIFY(!QFile::exists(q.folder + "/instant.mes"));
        QVERIFY(q.carol.takeAnswerTexts(ctx).contains(QStringLiteral("CHF {\\rtf1 plan}")));
    }

    QVERIFY(q.bob->prompt().answerHeld(PromptService::Answer::Yes));
    // Nothing went to the other address, and Carol is known where she was.
    QCOMPARE(windows.sends.size(), message ? 0 : 1);
    QCOMPARE(OfflineQueue::LastKnownAddress(ctx, key), q.to());
    QVERIFY(OfflineQueue::QueuedAddress(q.folder) != impostor);

    // What Bob queues for her next waits for her where she is known; the
    // other address gets it no more than before.
    OfflineQueue::NoteQueuedAddress(q.folder, OfflineQueue::LastKnownAddress(ctx, key),
                                    !OfflineQueue::MessagesWait(ctx, q.folder) &&
                                        !OfflineQueue::CopiesWait(q.folder));
    QVERIFY(writeFile(q.folder + "/instant.mes", "{\\rtf1 later}"));
    ctx.startForm->presence().RemoveFromUserList(impostor);
    lgn.f2 = impostor;
    ctx.startForm->presence().AddUserFromRecord(lgn);
    q.bob->settleWrites();
    QVERIFY(QFile::exists(q.folder + "/instant.mes"));
    QCOMPARE(OfflineQueue::QueuedAddress(q.folder), q.to());
}

// Bob queues a message for Carol while another program holds her queue, and
// she comes on line meanwhile: the window does not wait, and once the queue
// is free she gets the new message in that delivery, with what waited before.
void tst_OfflineDelivery::aMessageQueuedWhileTheQueueIsHeldGoesInItsDelivery()
{
    QueueForCarol q;
    QVERIFY(q.ready());
    AppContext &ctx = q.bob->ctx();
    const QDateTime posted(QDate(2026, 3, 15), QTime(9, 5, 7));
    QVERIFY(OfflineQueue::WriteOfflineInstantMessage(q.folder, "earlier", QTextCharFormat(), posted));
    auto holder = std::make_unique<LockHolder>(q.folder + "/instant.mes");
    QVERIFY(holder->held());
    QStringList failed;
    QElapsedTimer took;
    took.start();
    OfflineQueue::QueueInstantMessage(ctx, q.folder, "later", QTextCharFormat(), posted,
                                      [&](const QString &error) { failed << error; });
    QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
    QVERIFY(OfflineQueue::MessagesWait(ctx, q.folder));

    ModOffline::SendQueuedOfflineMessage(ctx, q.to(), q.folder);
    holder.reset();
    QVERIFY(q.carol.waitFor(1));
    const QString first = q.carol.received.first().record.f1;
    QVERIFY2(first.contains("earlier") && first.contains("later"), qPrintable(first));
    q.bob->settleWrites();
    QCOMPARE(everyFile(q.folder), QStringList());
    QCOMPARE(failed, QStringList());
}

VELMORA_TEST(tst_OfflineDelivery)
#include "tst_OfflineDelivery.moc"
