/*
 * Runs a group chat between three real copies on hosts 2, 3 and 4, driving their windows directly.
 * init builds fresh copies for each test and waits until every copy knows all three users.
 * startGroup makes Alice's chat, and each test then goes through the windows each copy holds under
 * Alice's group key. The tests cover joining and the member tree, message length limits, typing
 * notices and the Enter key, removing a department, and closing a window with its log file.
 * cleanup destroys the copies, so no window or setting carries over from one test to the next.
 */
#include "GroupTestCopy.h"

#include "platform/richtext/RichTextBox.h"

#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

// Three copies talk in one group chat through their real windows: Alice and
// Bob of SALES, Carol of ACCOUNTS.
class tst_GroupConversation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void invitationsJoinEveryMember();
    void messagesArriveWhole_data();
    void messagesArriveWhole();
    void typingNoticeComesAndGoes();
    void departmentRemovalClosesTheRemovedWindow();
    void closingDropsTheMemberEverywhereAndLogsOnce();

private:
    // Alice opens a chat and invites Carol, then Bob; returns her window.
    frmGroupChat *startGroup();
    QStringList members(frmGroupChat *w) const { return w->gInviteList.keys(); }

    std::unique_ptr<GroupTestCopy> mA;
    std::unique_ptr<GroupTestCopy> mB;
    std::unique_ptr<GroupTestCopy> mC;
};

void tst_GroupConversation::init()
{
    mA = std::make_unique<GroupTestCopy>(2, "alice", "Alice", "SALES", QList<int>{3, 4});
    // Bob has no display name, so the tree and typing notices show him as "Bob@pc3".
    mB = std::make_unique<GroupTestCopy>(3, "bob", "", "SALES", QList<int>{2, 4});
    mC = std::make_unique<GroupTestCopy>(4, "carol", "Carol", "ACCOUNTS", QList<int>{2, 3});
    QVERIFY(mA->started && mB->started && mC->started);
    // Each copy's Users table must hold three entries before anyone is invited, or an invitation
    // could reach a copy that does not know the inviter.
    QTRY_VERIFY_WITH_TIMEOUT(mA->ctx().Users.count() == 3 && mB->ctx().Users.count() == 3 &&
                                 mC->ctx().Users.count() == 3,
                             5000);
}

void tst_GroupConversation::cleanup()
{
    mA.reset();
    mB.reset();
    mC.reset();
}

frmGroupChat *tst_GroupConversation::startGroup()
{
    frmGroupChat *a = mA->open();
    if (!a)
        return nullptr;
    // Carol is invited first and waited for. The second wait also needs Carol's window to list
    // Bob, so all three windows agree on the members before the test goes on.
    a->InviteUser(mC->ip());
    if (!QTest::qWaitFor([&] { return mC->window(a->mGroupkey); }, 5000))
        return nullptr;
    a->InviteUser(mB->ip());
    if (!QTest::qWaitFor(
            [&] {
                return mB->window(a->mGroupkey) && mC->window(a->mGroupkey)->IsMember(mB->ip());
            },
            5000))
        return nullptr;
    return a;
}

void tst_GroupConversation::invitationsJoinEveryMember()
{
    frmGroupChat *a = startGroup();
    QVERIFY(a);
    QVERIFY(a->isVisible());
    QVERIFY(a->mGroupkey.startsWith(mA->ip() + "-"));
    // The key is Alice's address, a hyphen and sixteen more characters, hence the ip size plus 17.
    QCOMPARE(a->mGroupkey.size(), mA->ip().size() + 17);
    frmGroupChat *b = mB->window(a->mGroupkey);
    frmGroupChat *c = mC->window(a->mGroupkey);
    // The joined windows wait hidden for the first message.
    QVERIFY(!b->isVisible() && !c->isVisible());
    // Each window lists its own address first, then Alice, then the others in the order they were
    // invited.
    QCOMPARE(members(a), (QStringList{mA->ip(), mC->ip(), mB->ip()}));
    QCOMPARE(members(b), (QStringList{mB->ip(), mA->ip(), mC->ip()}));
    QCOMPARE(members(c), (QStringList{mC->ip(), mA->ip(), mB->ip()}));

    // Departments in the order they came, members by display name.
    const QTreeWidget &tree = *a->tvwGroupUsers;
    QCOMPARE(tree.topLevelItemCount(), 2);
    const QTreeWidgetItem *sales = tree.topLevelItem(0);
    // The department shows title-cased with its member count: SALES with two members becomes
    // "Sales (2)".
    QCOMPARE(sales->text(0), QStringLiteral("Sales (2)"));
    QCOMPARE(sales->data(0, frmGroupChat::TagRole).toString(), QStringLiteral("G"));
    // An expanded department's picture is "USERSDOWN"; collapsing it switches the picture to
    // "USERSUP".
    QCOMPARE(sales->data(0, frmGroupChat::PictureRole).toString(), QStringLiteral("USERSDOWN"));
    QVERIFY(sales->font(0).bold());
    QCOMPARE(sales->child(0)->text(0), QStringLiteral("Alice"));
    QCOMPARE(sales->child(1)->text(0), QStringLiteral("Bob@pc3"));
    QCOMPARE(sales->child(1)->data(0, frmGroupChat::TagRole).toString(), QStringLiteral("U"));
    // A member's picture is that user's gender in upper case.
    QCOMPARE(sales->child(1)->data(0, frmGroupChat::PictureRole).toString(),
             mA->ctx().Users.value(mB->ip())->UserGender.toUpper());
    QCOMPARE(tree.topLevelItem(1)->text(0), QStringLiteral("Accounts (1)"));
    QCOMPARE(tree.topLevelItem(1)->child(0)->text(0), QStringLiteral("Carol"));
    a->tvwGroupUsers->collapseItem(a->tvwGroupUsers->topLevelItem(0));
    QCOMPARE(sales->data(0, frmGroupChat::PictureRole).toString(), QStringLiteral("USERSUP"));
}

void tst_GroupConversation::messagesArriveWhole_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("one character") << 1;
    QTest::newRow("8000") << 8000;
    // 8000 and 8001 sit on either side of one boundary; 16384 is the longest accepted, and the
    // 16385 below is refused.
    QTest::newRow("8001") << 8001;
    QTest::newRow("16384, the longest") << 16384;
}

void tst_GroupConversation::messagesArriveWhole()
{
    QFETCH(int, length);
    frmGroupChat *a = startGroup();
    QVERIFY(a);
    frmGroupChat *b = mB->window(a->mGroupkey);
    frmGroupChat *c = mC->window(a->mGroupkey);
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + i % 26);
    a->rtfmesSend->setText(text);
    a->cmdSend_Click();
    const QString shown = QStringLiteral("Alice says\r\n") + text + QStringLiteral("\r\n");
    // A long word carries invisible marks where its lines may break.
    QCOMPARE(a->rtfMesreceive->Text().remove(QChar(0x200B)).left(shown.size()), shown);
    QTRY_VERIFY_WITH_TIMEOUT(b->isVisible() && c->isVisible(), 5000);
    // The receivers' boxes must equal the sender's exactly, invisible marks included.
    QTRY_COMPARE_WITH_TIMEOUT(b->rtfMesreceive->Text(), a->rtfMesreceive->Text(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(c->rtfMesreceive->Text(), a->rtfMesreceive->Text(), 5000);
    // A successful send empties the typing box.
    QCOMPARE(a->rtfmesSend->Text(), QString());

    // One character more is refused and stays in the typing box.
    a->rtfmesSend->setText(QString(16385, u'x'));
    a->cmdSend_Click();
    // The whole list of prompts is compared, so the refusal is the only prompt shown in the entire
    // row.
    QCOMPARE(mA->copy->prompt().texts(), QStringList{"Message length exceeds"});
    QCOMPARE(mA->copy->prompt().shown().last().title, QStringLiteral("Send Group Message"));
    QCOMPARE(a->rtfmesSend->Text().size(), 16385);
}

void tst_GroupConversation::typingNoticeComesAndGoes()
{
    frmGroupChat *a = startGroup();
    QVERIFY(a);
    frmGroupChat *b = mB->window(a->mGroupkey);
    frmGroupChat *c = mC->window(a->mGroupkey);
    // A single key press is enough to send the typing notice to both other members.
    QTest::keyClick(a->rtfmesSend, Qt::Key_H);
    QTRY_COMPARE_WITH_TIMEOUT(b->lblstatus->text(), QStringLiteral("Alice  Typing Message"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(c->lblstatus->text(), QStringLiteral("Alice  Typing Message"), 5000);
    QTest::keyClick(b->rtfmesSend, Qt::Key_I);
    // Names of people typing are joined with ", " and followed by two spaces and "Typing Message".
    QTRY_COMPARE_WITH_TIMEOUT(c->lblstatus->text(),
                              QStringLiteral("Alice, Bob@pc3  Typing Message"), 5000);

    // Three ticks after the first key Alice's copy says she stopped.
    a->tmrWatch_Timer();
    a->tmrWatch_Timer();
    QVERIFY(a->tmrWatch->isActive());
    a->tmrWatch_Timer();
    QVERIFY(!a->tmrWatch->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(c->lblstatus->text(), QStringLiteral("Bob@pc3  Typing Message"),
                              5000);
    // Bob's own typing never shows in his own window, so once Alice stops his status is empty.
    QTRY_COMPARE_WITH_TIMEOUT(b->lblstatus->text(), QString(), 5000);

    // Enter sends unless "Allow Enter" is ticked.
    a->ChkAllowEnter->setChecked(true);
    QTest::keyClicks(a->rtfmesSend, "hi");
    QTest::keyClick(a->rtfmesSend, Qt::Key_Return);
    QVERIFY(a->rtfMesreceive->Text().isEmpty());
    a->ChkAllowEnter->setChecked(false);
    QTest::keyClick(a->rtfmesSend, Qt::Key_Return);
    QVERIFY(a->rtfMesreceive->Text().startsWith("Alice says\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(!c->rtfMesreceive->Text().isEmpty(), 5000);
    // Alice's message arriving does not clear Bob's typing notice in Carol's window.
    QCOMPARE(c->lblstatus->text(), QStringLiteral("Bob@pc3  Typing Message"));
}

void tst_GroupConversation::departmentRemovalClosesTheRemovedWindow()
{
    frmGroupChat *a = startGroup();
    QVERIFY(a);
    QPointer<frmGroupChat> b = mB->window(a->mGroupkey);
    frmGroupChat *c = mC->window(a->mGroupkey);
    a->rtfmesSend->setText("Hello");
    a->cmdSend_Click();
    // Bob's window stays hidden until the first message arrives, so the test waits for it to
    // appear.
    QTRY_VERIFY_WITH_TIMEOUT(b->isVisible(), 5000);

    // Alice removes her own department: everyone in it but herself.
    a->tvwGroupUsers->setCurrentItem(a->tvwGroupUsers->topLevelItem(0));
    // With a department selected, RemoveUser removes every member of it except the person
    // removing. Bob's window closes, which is why the QPointer becomes null, and he gets a prompt.
    a->RemoveUser();
    QTRY_VERIFY_WITH_TIMEOUT(!b, 5000);
    QCOMPARE(mB->copy->prompt().texts(),
             QStringList{"You are removed from group chatting by the user [Alice]"});
    QCOMPARE(mB->copy->prompt().shown().last().title, QStringLiteral("Group chat"));
    QTRY_VERIFY_WITH_TIMEOUT(!c->IsMember(mB->ip()), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!a->IsMember(mB->ip()), 5000);
    // Sales drops to one member, Alice.
    QCOMPARE(a->tvwGroupUsers->topLevelItem(0)->text(0), QStringLiteral("Sales (1)"));
    QVERIFY(!mB->ctx().GroupChats.contains(a->mGroupkey));
    // Bob kept his part of the conversation.
    mB->copy->settleWrites();
    QCOMPARE(QDir(mB->logFolder).entryList(QDir::Files).size(), 1);

    // Removing oneself sends nothing.
    a->tvwGroupUsers->setCurrentItem(a->tvwGroupUsers->topLevelItem(0)->child(0));
    QTest::keyClick(a->tvwGroupUsers, Qt::Key_Delete);
    QVERIFY(a->IsMember(mA->ip()));
}

void tst_GroupConversation::closingDropsTheMemberEverywhereAndLogsOnce()
{
    frmGroupChat *a = startGroup();
    QVERIFY(a);
    frmGroupChat *b = mB->window(a->mGroupkey);
    QPointer<frmGroupChat> c = mC->window(a->mGroupkey);
    a->rtfmesSend->setText("First chat");
    a->cmdSend_Click();
    QTRY_VERIFY_WITH_TIMEOUT(c->isVisible(), 5000);
    c->close();
    QTRY_VERIFY_WITH_TIMEOUT(!c, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!a->IsMember(mC->ip()) && !b->IsMember(mC->ip()), 5000);
    // Once Carol is gone, Accounts has no members, and only Sales is left in the tree.
    QCOMPARE(a->tvwGroupUsers->topLevelItemCount(), 1);

    // A second chat with Carol the same day goes into the same day's file.
    frmGroupChat *second = mA->open();
    QVERIFY(second);
    second->InviteUser(mC->ip());
    QTRY_VERIFY_WITH_TIMEOUT(mC->window(second->mGroupkey), 5000);
    second->rtfmesSend->setText("Second chat");
    second->cmdSend_Click();
    QPointer<frmGroupChat> c2 = mC->window(second->mGroupkey);
    QTRY_VERIFY_WITH_TIMEOUT(c2->isVisible(), 5000);
    c2->close();
    QTRY_VERIFY_WITH_TIMEOUT(!c2, 5000);

    // Both of Carol's chats are written to one file. The first header contains both strings, so
    // counts of 1 and 2 mean exactly one more header starting with ALICE@PC2 that has no
    // ",BOB@PC3" after it.
    mC->copy->settleWrites();
    const QStringList files = QDir(mC->logFolder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile log(mC->logFolder + "/" + files.first());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray rtf = log.readAll();
    QCOMPARE(rtf.count("Group Chat to : ALICE@PC2,BOB@PC3"), 1);
    QCOMPARE(rtf.count("Group Chat to : ALICE@PC2"), 2);
    // The default "?" would show up if AllowEnter had never been saved; closing stored it as "0".
    QCOMPARE(mC->ctx().settings().GetSetting("Settings", "AllowEnter", "?"), QStringLiteral("0"));
    QVERIFY(!mC->ctx().settings().GetSetting("Settings", "ChatHlimitGroup", "").isEmpty());
}

VELMORA_TEST(tst_GroupConversation)
#include "tst_GroupConversation.moc"
