/*
 * Drives the user tree of a running copy and compares its text dump with the expected one. init()
 * starts a fresh MainWindowCopy for every test and data row, and cleanup() drops it. Scripts go
 * through step(), which either builds a record as if a loopback peer sent it and passes it to the
 * dispatcher, or changes remembered users, filters or collapsed groups directly. addUser() puts
 * users straight into the shared state, bypassing the dispatcher. The cost tests time a rebuild or
 * a log-in among n users against the same among a hundred, using ScaleCost.
 */
#include "MainWindowCopy.h"

#include "core/DepartureTrim.h"
#include "core/MessageRecord.h"
#include "core/ModOffline.h"
#include "settings/frmUserOpt.h"

#include "support/ScaleCost.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

// The user tree against a running copy: rebuilt from the shared state, and
// kept up to date by the records the dispatcher takes in. Peers live on the
// copy's loopback net and are written IP<n> in the dumps; the copy itself is ME.
class tst_UserTree : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rebuild_data();
    void rebuild();
    void liveUpdates_data();
    void liveUpdates();
    void collapseAllTogglesAndIsRemembered();
    void statusTextKeepsTheGroupSorted();
    void selectedNodesKeepTheirPictures();
    void burstOfLogInsReadsAsOneByOne();
    void aRebuildCostsTheSamePerNodeAtAnySize_data();
    void aRebuildCostsTheSamePerNodeAtAnySize();
    void aLogInCostsTheTreeTheSameAtAnySize_data();
    void aLogInCostsTheTreeTheSameAtAnySize();
    void comingsAndGoingsAreLaidOutTogether_data();
    void comingsAndGoingsAreLaidOutTogether();
    void aCrowdsTrimLeavesTreeAndRememberedAsTheyWere_data();
    void aCrowdsTrimLeavesTreeAndRememberedAsTheyWere();

private:
    // Turns one script line into one change; its verbs are in, out, nick, gender, status, move,
    // remember, forget, filter, filtergroup and minnodes.
    void step(const QString &line);
    void addUser(const QString &line);
    // The record is built into wire form and handed to the dispatcher, with the peer's address as
    // its sender.
    void dispatch(MessageRecord r, int host);
    // Gives the record its sender's names, as the copy knows the user at host.
    void sign(MessageRecord &r, int userField, int hostField, int host);
    // Dump of the copy with the addresses of hosts 3 to 9 written as IP<n>, so expected strings
    // need no real addresses.
    QString dump();

    // User i of a crowd, in one of forty departments.
    static UserPtr crowdUser(int i);

    // Replaced in every init(). The burst test calls cleanup() and init() itself to get a second,
    // clean copy.
    std::unique_ptr<MainWindowCopy> mCopy;
};

namespace {

QString peer(int host)
{
    return TestNetwork::address(host);
}

} // namespace

void tst_UserTree::init()
{
    // A copy that failed to start ends the test here, before any step runs against it.
    mCopy = std::make_unique<MainWindowCopy>();
    QVERIFY(mCopy->started());
}

void tst_UserTree::cleanup()
{
    mCopy.reset();
}

QString tst_UserTree::dump()
{
    QString text = mCopy->dump();
    // Only hosts 3 to 9 are renamed. Higher hosts stay as their addresses, which is enough where a
    // test compares a dump with another dump or only counts nodes.
    for (int host = 3; host <= 9; ++host)
        text.replace(peer(host), QStringLiteral("IP%1").arg(host));
    return text;
}

void tst_UserTree::dispatch(MessageRecord r, int host)
{
    mCopy->ctx().startForm->dispatcher().DispatchLanMessage(BuildMessage(r), peer(host));
}

void tst_UserTree::sign(MessageRecord &r, int userField, int hostField, int host)
{
    // When no user is known at that address the two fields stay empty, and the record goes out
    // without names.
    if (const UserPtr user = mCopy->ctx().Users.value(peer(host))) {
        r.field(userField) = user->Username();
        r.field(hostField) = user->Hostname();
    }
}

// A user put straight into the shared state, as the core keeps it:
// "name@host n GROUP GENDER [nick=..] [status=..] [filtered] [inactive]".
void tst_UserTree::addUser(const QString &line)
{
    AppContext &ctx = mCopy->ctx();
    const QStringList parts = line.split(QLatin1Char(' '));
    auto user = std::make_shared<clsUser>();
    // The first word must hold an '@'. Without one, name.at(1) has nothing to return.
    const QStringList name = parts.at(0).split(QLatin1Char('@'));
    user->setUsername(name.at(0));
    user->setHostname(name.at(1));
    user->HostIp = peer(parts.at(1).toInt());
    user->GroupName = parts.at(2);
    user->UserGender = parts.at(3);
    // Users are active unless the line says "inactive".
    user->Active = !parts.contains(QStringLiteral("inactive"));
    user->setFilterUser(parts.contains(QStringLiteral("filtered")));
    for (const QString &part : parts) {
        if (part.startsWith(QLatin1String("nick=")))
            user->setNickName(part.mid(5));
        if (part.startsWith(QLatin1String("status=")))
            user->UserStatus = part.mid(7);
    }
    ctx.Users.add(user->HostIp, user);
    // Only active users are counted, per upper-case group, as the core counts them. Filtered users
    // count too: in the "filtered and inactive" row Bob (filtered) and Carol give "Sales (2)"
    // although only Carol is shown.
    if (user->Active)
        ctx.GroupCounts.set(user->GroupName.toUpper(),
                            ctx.GroupCounts.value(user->GroupName.toUpper()) + 1);
}

// One step of a script: a record from a peer, or a change of what the copy
// remembers.
void tst_UserTree::step(const QString &line)
{
    AppContext &ctx = mCopy->ctx();
    const QStringList a = line.split(QLatin1Char(' '));
    const QString verb = a.at(0);
    MessageRecord r;
    // For "in bob@pc5 5 SALES male Bobby" the record gets f1 "pc5", f2 the address of host 5, f3
    // "bob", f4 "Bobby", f5 "SALES" and f7 "male". Without a sixth word, a.value(5) leaves f4
    // empty.
    if (verb == QLatin1String("in")) { // in user@host n GROUP gender [nick]
        const QStringList name = a.at(1).split(QLatin1Char('@'));
        const int host = a.at(2).toInt();
        r.f0 = QStringLiteral("USR");
        r.f1 = name.at(1);
        r.f2 = peer(host);
        r.f3 = name.at(0);
        r.f4 = a.value(5);
        r.f5 = a.at(3);
        r.f7 = a.at(4);
        dispatch(r, host);
    } else if (verb == QLatin1String("out")) {
        r.f0 = QStringLiteral("QUT");
        r.f2 = peer(a.at(1).toInt());
        // QUT carries the sender's user in field 3 and his host in field 1. The fields differ from
        // verb to verb, so each branch signs its own pair.
        sign(r, 3, 1, a.at(1).toInt());
        dispatch(r, a.at(1).toInt());
    } else if (verb == QLatin1String("nick") || verb == QLatin1String("gender")) {
        r.f0 = verb == QLatin1String("nick") ? QStringLiteral("NCH") : QStringLiteral("GEN");
        r.f2 = peer(a.at(1).toInt());
        // The new name or gender goes in f3; sign() then writes the user into f4 and the host into
        // f5.
        r.f3 = a.at(2);
        sign(r, 4, 5, a.at(1).toInt());
        dispatch(r, a.at(1).toInt());
    } else if (verb == QLatin1String("status")) {
        r.f0 = QStringLiteral("CST");
        // The status is in f1. a.value(2) gives an empty status when the line has none.
        r.f1 = a.value(2);
        r.f2 = peer(a.at(1).toInt());
        sign(r, 3, 4, a.at(1).toInt());
        dispatch(r, a.at(1).toInt());
    } else if (verb == QLatin1String("move")) { // move n OLD NEW
        // f1 is the old group and f3 the new one. The record is sent without the sender's names.
        r.f0 = QStringLiteral("GCH");
        r.f1 = a.at(2);
        r.f2 = peer(a.at(1).toInt());
        r.f3 = a.at(3);
        dispatch(r, a.at(1).toInt());
    } else if (verb == QLatin1String("remember")) { // remember KEY|GENDER|NAME|GROUP
        const QStringList f = a.at(1).split(QLatin1Char('|'));
        // Writes the remembered entry directly, without any record; the key is used exactly as
        // written.
        ctx.lvwLastUsers.set(f.at(0), LastUserEntry{f.at(1), f.at(2), f.at(3)});
    } else if (verb == QLatin1String("forget")) { // forget TAG KEY, an address as its host number
        const bool online = a.at(1).compare(QLatin1String("U"), Qt::CaseInsensitive) == 0;
        // With tag U the key is the on-line user's address, built from the host number; any other
        // tag takes the key as written.
        ModOffline::mnuUsrRemFrmOffUsr(ctx, a.at(1), online ? peer(a.at(2).toInt()) : a.at(2));
    } else if (verb == QLatin1String("filter")) {
        UserOptForm(ctx).lsvFilterUsers.Add(a.at(1), QStringLiteral("False"));
    } else if (verb == QLatin1String("filtergroup")) {
        UserOptForm(ctx).lsvFilterGrps.Add(a.at(1), QStringLiteral("False"));
    } else if (verb == QLatin1String("minnodes")) {
        // The value is stored as given; the tests write entries between bars, such as "|SALES|".
        mCopy->tree().mMinNodes = a.at(1);
    } else {
        QFAIL(qPrintable("unknown step " + line));
    }
}

void tst_UserTree::rebuild_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QStringList>("offline");
    QTest::addColumn<QString>("minNodes");
    QTest::addColumn<QString>("expected");

    // The copy itself always sits in OTHERS, so every expected tree starts from this node with a
    // count of 1. In a group line, the last two words are the picture and + for an expanded group
    // or - for a collapsed one.
    const QString me = QStringLiteral("G OTHERS \" Others (1)\" USERSDOWN +\n"
                                      "  U ME \"Alice@pc2\" MALE\n");
    QTest::newRow("only the local user") << QStringList() << QStringList() << QString() << me;
    QTest::newRow("filtered and inactive users, counted or not")
        << QStringList{"bob@pc5 5 SALES MALE filtered", "carol@pc6 6 SALES FEMALE",
                       "dave@pc7 7 ACCOUNTS MALE filtered", "erin@pc8 8 STORES FEMALE inactive"}
        << QStringList() << QString()
        << me + "G SALES \" Sales (2)\" USERSDOWN +\n"
                "  U IP6 \"Carol@pc6\" FEMALE\n";
    // Bob is remembered but on line, so he shows only in SALES. GINA is filtered by rebuild(), and
    // FRED's unknown gender shows as MALEOFF, which gives an offline count of 2. ERIN has no
    // display name and shows as "Erin@pc9".
    QTest::newRow("offline users on line again, filtered, or shown")
        << QStringList{"bob@pc5 5 SALES MALE nick=Bobby"}
        << QStringList{"BOB@PC5|MALE|BOBBY|SALES", "ERIN@PC9|FEMALE||STORES",
                       "FRED@PC4|ROBOT|FREDDY|STORES", "GINA@PC3|FEMALE|GINA|MARKETING"}
        << QString()
        << me + "G SALES \" Sales (1)\" USERSDOWN +\n"
                "  U IP5 \"Bobby\" MALE\n"
                "OF MEOFFLINE \"[Offline users] (2)\" USERSOFFDOWN +\n"
                "  O ERIN@PC9 \"Erin@pc9\" FEMALEOFF\n"
                "  O FRED@PC4 \"Freddy\" MALEOFF\n";
    QTest::newRow("every offline user on line: no offline group")
        << QStringList{"bob@pc5 5 SALES MALE"} << QStringList{"BOB@PC5|MALE|BOB|SALES"} << QString()
        << me + "G SALES \" Sales (1)\" USERSDOWN +\n  U IP5 \"Bob@pc5\" MALE\n";
    // "sales" joins SALES. ROBOT gets no picture, so the line ends in a space. The status is added
    // in brackets as "(Busy)". Children are sorted by their shown text, which puts Amy before Zoe.
    QTest::newRow("empty display name, status, unknown gender, children sorted")
        << QStringList{"zoe@pc5 5 sales ROBOT status=busy", "amy@pc6 6 SALES FEMALE nick=amy"}
        << QStringList() << QString()
        << me + "G SALES \" Sales (2)\" USERSDOWN +\n"
                "  U IP6 \"Amy\" FEMALE\n"
                "  U IP5 \"Zoe@pc5 (Busy)\" \n";
    // Groups come out sorted by key, with the offline group last. SALES is listed, so it is
    // collapsed (USERSUP -). OTHERSX does not close OTHERS. The offline group's key is listed as
    // well and still shows expanded.
    QTest::newRow("groups listed in MINNODES stay collapsed")
        << QStringList{"bob@pc5 5 SALES MALE", "carol@pc6 6 ACCOUNTS FEMALE"}
        << QStringList{"ERIN@PC9|FEMALE|ERIN|STORES"} << QString("|SALES|OTHERSX|MEOFFLINE|")
        << "G ACCOUNTS \" Accounts (1)\" USERSDOWN +\n"
           "  U IP6 \"Carol@pc6\" FEMALE\n" +
               me +
               "G SALES \" Sales (1)\" USERSUP -\n"
               "  U IP5 \"Bob@pc5\" MALE\n"
               "OF MEOFFLINE \"[Offline users] (1)\" USERSOFFDOWN +\n"
               "  O ERIN@PC9 \"Erin\" FEMALEOFF\n";
}

void tst_UserTree::rebuild()
{
    QFETCH(QStringList, users);
    QFETCH(QStringList, offline);
    QFETCH(QString, minNodes);
    QFETCH(QString, expected);
    for (const QString &line : users)
        addUser(line);
    for (const QString &entry : offline)
        step("remember " + entry);
    // GINA@PC3 is filtered in every row, which keeps her remembered entry out of the offline
    // group.
    UserOptForm(mCopy->ctx())
        .lsvFilterUsers.Add(QStringLiteral("GINA@PC3"), QStringLiteral("False"));
    // MEOFFLINE in the data stands for the offline group's key, the copy's own address followed by
    // OFFLINE.
    mCopy->tree().mMinNodes = minNodes.replace("MEOFFLINE", mCopy->ownIp() + "OFFLINE");
    // Builds the whole tree anew from the shared state, the remembered list and the filters.
    mCopy->tree().FillUserlist();
    QCOMPARE(dump(), expected);
    // The first node added is the selected one.
    QVERIFY(mCopy->window().TreeControl().currentItem());
}

void tst_UserTree::liveUpdates_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("expected");

    const QString me = QStringLiteral("G OTHERS \" Others (1)\" USERSDOWN +\n"
                                      "  U ME \"Alice@pc2\" MALE\n");
    // "sales" and "SALES" end up in one group, opened expanded with its first user. The given
    // "Female" and "male" show as the upper-case pictures.
    QTest::newRow("a new group opens with its first user; the count is the shown users")
        << QStringList{"in carol@pc6 6 sales Female", "in bob@pc5 5 SALES male"}
        << me + "G SALES \" Sales (2)\" USERSDOWN +\n"
                "  U IP5 \"Bob@pc5\" MALE\n"
                "  U IP6 \"Carol@pc6\" FEMALE\n";
    QTest::newRow("a group listed in MINNODES stays closed")
        << QStringList{"minnodes |SALES|", "in bob@pc5 5 SALES male"}
        << me + "G SALES \" Sales (1)\" USERSUP -\n  U IP5 \"Bob@pc5\" MALE\n";
    // Everybody met is remembered, so whoever leaves shows up among the offline users.
    const QString bobOffline =
        QStringLiteral("OF MEOFFLINE \"[Offline users] (1)\" USERSOFFDOWN +\n"
                       "  O BOB@PC5 \"Bob\" MALEOFF\n");
    // The group's count is the core's: Carol alone is left, giving Sales (1).
    QTest::newRow("one leaves, one stays: the core's count")
        << QStringList{"in bob@pc5 5 SALES male", "in carol@pc6 6 SALES female", "out 5"}
        << me + "G SALES \" Sales (1)\" USERSDOWN +\n  U IP6 \"Carol@pc6\" FEMALE\n" + bobOffline;
    QTest::newRow("the last one leaves: the group goes")
        << QStringList{"in bob@pc5 5 SALES male", "out 5"} << me + bobOffline;
    QTest::newRow("a remembered user leaves into the offline group")
        << QStringList{"remember BOB@PC5|MALE|BOBBY|SALES", "in bob@pc5 5 SALES male Bobby",
                       "out 5"}
        << me + "OF MEOFFLINE \"[Offline users] (1)\" USERSOFFDOWN +\n"
                "  O BOB@PC5 \"Bobby\" MALEOFF\n";
    // Bob's return takes him out of the offline group, and the group, now empty, goes with him.
    QTest::newRow("and comes back: the offline group goes with its last child")
        << QStringList{"remember BOB@PC5|MALE|BOBBY|SALES", "in bob@pc5 5 SALES male Bobby",
                       "out 5", "in bob@pc5 5 SALES male Bobby"}
        << me + "G SALES \" Sales (1)\" USERSDOWN +\n  U IP5 \"Bobby\" MALE\n";
    const QStringList twoOffline{"remember BOB@PC5|MALE|BOBBY|SALES",
                                 "remember CAROL@PC6|FEMALE|CAROL|SALES",
                                 "in bob@pc5 5 SALES male Bobby",
                                 "in carol@pc6 6 SALES female",
                                 "out 5",
                                 "out 6"};
    // Starting from two offline users, forgetting Bob leaves Carol alone and the count drops to 1.
    QTest::newRow("forgetting one of two offline users updates the count")
        << twoOffline + QStringList{"forget O BOB@PC5"}
        << me + "OF MEOFFLINE \"[Offline users] (1)\" USERSOFFDOWN +\n"
                "  O CAROL@PC6 \"Carol@pc6\" FEMALEOFF\n";
    QTest::newRow("forgetting the last offline user removes the group")
        << twoOffline + QStringList{"forget O BOB@PC5", "forget O CAROL@PC6"} << me;
    // "forget U 5" drops the remembered entry but leaves Bob's on-line node alone.
    QTest::newRow("forgetting a user on line keeps his node")
        << QStringList{"remember BOB@PC5|MALE|BOBBY|SALES", "in bob@pc5 5 SALES male Bobby",
                       "forget U 5"}
        << me + "G SALES \" Sales (1)\" USERSDOWN +\n  U IP5 \"Bobby\" MALE\n";
    // Bob is filtered, so neither his SALES group nor, after he leaves, an offline node ever
    // appears.
    QTest::newRow("a filtered user gets no node, nor does his new group")
        << QStringList{"filter BOB@PC5", "remember BOB@PC5|MALE|BOB|SALES",
                       "in bob@pc5 5 SALES male", "out 5"}
        << me;
    QTest::newRow("a filtered group gets no node")
        << QStringList{"filtergroup SALES", "in bob@pc5 5 SALES male"} << me;
    // "zed" shows as "Zed (Busy)" with the FEMALE picture and moves below Carol. "gender 6 robot"
    // leaves Carol's FEMALE picture as it was.
    QTest::newRow("name, gender and status follow; the group stays sorted")
        << QStringList{"in bob@pc5 5 SALES male",
                       "in carol@pc6 6 SALES female",
                       "nick 5 zed",
                       "gender 5 Female",
                       "gender 6 robot",
                       "status 5 busy"}
        << me + "G SALES \" Sales (2)\" USERSDOWN +\n"
                "  U IP6 \"Carol@pc6\" FEMALE\n"
                "  U IP5 \"Zed (Busy)\" FEMALE\n";
    // The move rebuilds the tree, so PLANNING appears in its sorted place with its own count,
    // ahead of SALES.
    QTest::newRow("a group change rebuilds the tree")
        << QStringList{"in bob@pc5 5 SALES male", "in carol@pc6 6 SALES female",
                       "move 5 SALES PLANNING"}
        << me + "G PLANNING \" Planning (1)\" USERSDOWN +\n"
                "  U IP5 \"Bob@pc5\" MALE\n"
                "G SALES \" Sales (1)\" USERSDOWN +\n"
                "  U IP6 \"Carol@pc6\" FEMALE\n";
}

void tst_UserTree::liveUpdates()
{
    QFETCH(QStringList, script);
    QFETCH(QString, expected);
    for (const QString &line : script)
        step(line);
    QCOMPARE(dump(), expected);
}

void tst_UserTree::collapseAllTogglesAndIsRemembered()
{
    step("in bob@pc5 5 SALES male");
    frmUsers &window = mCopy->window();
    auto countExpanded = [&] {
        QTreeWidget &tree = window.TreeControl();
        int n = 0;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            n += tree.topLevelItem(i)->isExpanded();
        return n;
    };
    // Two top-level groups are expanded: OTHERS, which holds the copy, and SALES.
    QCOMPARE(countExpanded(), 2);
    // Ctrl+F collapses every top-level group when some are expanded, and expands them all when
    // none is.
    QTest::keyClick(&window.TreeControl(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(countExpanded(), 0);
    QVERIFY(dump().contains("G SALES \" Sales (1)\" USERSUP -"));
    QTest::keyClick(&window.TreeControl(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(countExpanded(), 2);
    QTest::keyClick(&window.TreeControl(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(countExpanded(), 0);

    // Ctrl+Shift keys belong to the chat shortcuts and never reach the tree.
    window.TreeControl().topLevelItem(0)->setExpanded(true);
    // A top-level node is made current so that any move the keys made would show.
    window.TreeControl().setCurrentItem(window.TreeControl().topLevelItem(1));
    QTest::keyClick(&window.TreeControl(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window.TreeControl().currentItem(), window.TreeControl().topLevelItem(1));

    // The refresh command keeps the collapsed groups across its rebuild.
    window.RefreshTree();
    QCOMPARE(mCopy->ctx().settings().GetSetting("Settings", "MINNODES"), QString("SALES|"));
    QCOMPARE(mCopy->tree().mMinNodes, QString("|SALES|"));
    QVERIFY(dump().contains("G SALES \" Sales (1)\" USERSUP -"));
    QVERIFY(dump().contains("G OTHERS \" Others (1)\" USERSDOWN +"));
}

void tst_UserTree::statusTextKeepsTheGroupSorted()
{
    step("in bob@pc5 5 SALES male");
    step("in carol@pc6 6 SALES female");
    // Bob's text is set to "Zed", which moves him below Carol. Host 7 has no node, so its call
    // changes nothing.
    mCopy->main().SetUserNodeText(peer(5), QStringLiteral("Zed"));
    mCopy->main().SetUserNodeText(peer(7), QStringLiteral("Nobody"));
    QVERIFY(dump().endsWith("  U IP6 \"Carol@pc6\" FEMALE\n  U IP5 \"Zed\" MALE\n"));
}

void tst_UserTree::selectedNodesKeepTheirPictures()
{
    // The view draws a selected node's picture in the icon's selected mode;
    // a tinted face there would read as an offline user's grey one.
    step("in bob@pc5 5 SALES male");
    step("remember ERIN@PC9|FEMALE|ERIN|SALES");
    mCopy->tree().FillUserlist();
    QTreeWidget &tree = mCopy->window().TreeControl();
    const QList<QPair<QString, QString>> nodes{
        {peer(5), "MALE"}, {"ERIN@PC9", "FEMALEOFF"}, {"SALES", "USERSDOWN"}};
    for (const auto &[key, picture] : nodes) {
        QTreeWidgetItem *node = mCopy->tree().node(key);
        QVERIFY2(node, qPrintable(key));
        tree.setCurrentItem(node);
        QVERIFY(node->isSelected());
        // The icon is drawn at 16 by 16 in the selected mode and must match the skin's picture
        // pixel for pixel.
        const QImage shown = node->icon(0).pixmap(QSize(16, 16), QIcon::Selected).toImage();
        const QImage expected = mCopy->main().skin().GetPicture(picture).toImage();
        QVERIFY2(shown.convertToFormat(expected.format()) == expected, qPrintable(key));
    }
}

// A whole office logging in at once, with a few other changes among the
// log-ins, leaves the tree exactly as putting each user in at once does.
void tst_UserTree::burstOfLogInsReadsAsOneByOne()
{
    const QStringList groups = {"SALES", "accounts", "Despatch", "OTHERS", "R&D"};
    QStringList script = {"remember USER12@PC12|MALE|TWELVE|SALES",
                          "remember GONE@PCX|FEMALE|GONE|SALES"};
    for (int host = 10; host < 130; ++host) {
        // The host number picks one of the five groups (host % 5), makes every third host FEMALE
        // and leaves every fourth without a display name. For host 12 that gives Despatch, FEMALE
        // and no display name.
        script << QStringLiteral("in user%1@pc%1 %1 %2 %3 %4")
                      .arg(host)
                      .arg(groups.at(host % groups.size()))
                      .arg(host % 3 ? QStringLiteral("MALE") : QStringLiteral("FEMALE"))
                      .arg(host % 4 ? QStringLiteral("Name%1").arg(200 - host) : QString());
        // Changes arrive in the middle of the log-ins, so they reach users who may still be
        // waiting to be put in.
        if (host == 40)
            script << "out 15"
                   << "status 20 busy"
                   << "nick 21 Zed"
                   << "gender 22 FEMALE";
        if (host == 90)
            script << "move 30 R&D SALES"
                   << "out 91"
                   << "in user91@pc91 91 SALES MALE Back";
    }

    for (const QString &line : std::as_const(script))
        step(line);
    const QString burst = dump();
    // 119 peers on line, and the copy itself.
    QCOMPARE(burst.count(QStringLiteral("\n  U ")), 120);

    // A second copy, started clean, runs the same script.
    cleanup();
    init();
    for (const QString &line : std::as_const(script)) {
        step(line);
        // Each user is put in as soon as his step is done, so this second tree is built one user
        // at a time.
        mCopy->tree().PutInWaitingUsers();
    }
    QCOMPARE(burst, dump());
}

void tst_UserTree::aRebuildCostsTheSamePerNodeAtAnySize_data()
{
    ScaleCost::addSizeRows("users");
}

// A rebuild (any department change on the network asks for one) puts in the
// users on line and the remembered ones: with n of each it costs per node
// what it costs with a hundred. A remembered user is not looked for among
// those on line one by one.
void tst_UserTree::aRebuildCostsTheSamePerNodeAtAnySize()
{
    QFETCH(int, users);
    AppContext &ctx = mCopy->ctx();
    // n on line, and n remembered of whom every tenth is on line.
    const auto perNode = [&](int n) {
        // Users already holds the copy itself, so i starts at count - 1 and tops the crowd up to
        // users 0..n-1. A second call only adds what is missing.
        for (int i = int(ctx.Users.count()) - 1; i < n; ++i)
            ctx.Users.add(crowdUser(i)->HostIp, crowdUser(i));
        ctx.lvwLastUsers.clear();
        for (int i = 0; i < n; ++i) {
            // Only every tenth entry, where i % 10 is 0, names a crowd user on line. The others
            // use numbers from 1000000 on, which nobody has.
            const int who = i % 10 ? 1000000 + i : i;
            ctx.lvwLastUsers.add(QStringLiteral("USER%1@PC%1").arg(who),
                                 LastUserEntry{QStringLiteral("MALE"), {}, {}});
        }
        // The time of one full rebuild is divided by its 2n entries: n users on line and n
        // remembered.
        return ScaleCost::nsPerEvent(
                   1, [&](int) { mCopy->tree().FillUserlist(); }, {}, 3) /
               (2 * n);
    };
    // The smaller size is measured first because the crowd in Users only grows between calls.
    const bool fewer = users < 100;
    const double first = perNode(fewer ? users : 100);
    const double second = perNode(fewer ? 100 : users);
    const double atSize = fewer ? first : second;
    const double at100 = fewer ? second : first;
    const int n = std::max(users, 100);
    // Remembered users who are not on line: for n = 100, the ten on line (i = 0, 10, ... 90) leave
    // 90.
    const int away = n - (n + 9) / 10;
    const QString tree = mCopy->dump();
    QCOMPARE(tree.count(QStringLiteral("\n  U ")), n + 1);
    QCOMPARE(tree.count(QStringLiteral("\n  O ")), away);
    QVERIFY(tree.contains(QStringLiteral("OF MEOFFLINE \"[Offline users] (%1)\"").arg(away)));
    // Below a hundred the rebuild's own cost, not its nodes', is what shows.
    if (users >= 100)
        QVERIFY2(ScaleCost::flat(atSize, at100), ScaleCost::told(atSize, at100, users));
}

UserPtr tst_UserTree::crowdUser(int i)
{
    auto user = std::make_shared<clsUser>();
    user->setUsername(QStringLiteral("user%1").arg(i));
    user->setHostname(QStringLiteral("pc%1").arg(i));
    // The address is built from i in base 256. i = 70000 gives 10.1.17.112.
    user->HostIp = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256);
    // i % 40 spreads the crowd over forty departments.
    user->GroupName = QStringLiteral("DEPARTMENT %1").arg(i % 40);
    user->UserGender = QStringLiteral("MALE");
    user->Active = true;
    return user;
}

void tst_UserTree::aLogInCostsTheTreeTheSameAtAnySize_data()
{
    ScaleCost::addSizeRows("online");
}

// Among n users on line, one who comes and goes costs the tree a node put in
// at its sorted place and taken out again: what it costs among a hundred.
void tst_UserTree::aLogInCostsTheTreeTheSameAtAnySize()
{
    QFETCH(int, online);
    AppContext &ctx = mCopy->ctx();
    // One log-in and log-out as the core reports them. The waiting user is put in before his
    // removal, so the tree really inserts his node and then takes it out.
    const auto logInAndOut = [&](const UserPtr &user) {
        ctx.Users.add(user->HostIp, user);
        ctx.gEvent->RaiseUsermodify(user, clsEvent::UserAdded);
        mCopy->tree().PutInWaitingUsers();
        ctx.Users.remove(user->HostIp);
        ctx.gEvent->RaiseUsermodify(user, clsEvent::UserRemoved);
    };
    const auto costAmong = [&](int n) {
        for (int i = int(ctx.Users.count()) - 1; i < n; ++i)
            ctx.Users.add(crowdUser(i)->HostIp, crowdUser(i));
        // The tree is rebuilt at each size, so every log-in lands in a full tree.
        mCopy->tree().FillUserlist();
        // Into a department there at every size: a department's own node,
        // made and taken out again, is no cost of the tree's size.
        return ScaleCost::nsPerEvent(200, [&](int i) {
            // Numbers from 1000000 up never clash with the crowd, so each user is new.
            const UserPtr user = crowdUser(1000000 + i);
            // Every newcomer joins DEPARTMENT 0, which already holds crowd user 0.
            user->GroupName = crowdUser(0)->GroupName;
            logInAndOut(user);
        });
    };
    const bool fewer = online < 100;
    const double first = costAmong(fewer ? online : 100);
    const double second = costAmong(fewer ? 100 : online);
    const double atSize = fewer ? first : second;
    const double at100 = fewer ? second : first;
    // Those who came and went left nothing behind.
    QCOMPARE(mCopy->dump().count(QStringLiteral("\n  U ")), std::max(online, 100) + 1);
    // crowdUser(1000000) has the address of the first newcomer, whose node must be gone.
    QVERIFY(!mCopy->tree().IsNodeExist(crowdUser(1000000)->HostIp));
    QVERIFY2(ScaleCost::flat(atSize, at100), ScaleCost::told(atSize, at100, online));
}

void tst_UserTree::comingsAndGoingsAreLaidOutTogether_data()
{
    QTest::addColumn<int>("online");
    QTest::newRow("1") << 1;
    QTest::newRow("100") << 100;
    QTest::newRow("10,000") << 10000;
}

void tst_UserTree::comingsAndGoingsAreLaidOutTogether()
{
    QFETCH(int, online);
    // Records handed straight to the dispatcher: nothing is sent to these.
    const auto at = [](int i) {
        // 250 hosts per third part of the address, so i = 260 is 10.9.1.10.
        return QStringLiteral("10.9.%1.%2").arg(i / 250).arg(i % 250);
    };
    // The display name (f4) stays empty; only the command and the number change between records.
    const auto record = [&](const char *command, int i) {
        MessageRecord r;
        r.f0 = QString::fromLatin1(command);
        r.f1 = QStringLiteral("PC%1").arg(i);
        r.f2 = at(i);
        r.f3 = QStringLiteral("USER%1").arg(i);
        // The copy's own department, which never empties.
        r.f5 = QStringLiteral("OTHERS");
        mCopy->ctx().startForm->dispatcher().DispatchLanMessage(BuildMessage(r), r.f2);
    };
    for (int i = 0; i < online; ++i)
        record("USR", i);
    // All log-ins are in the tree before the spies start, so only the comings and goings below are
    // counted.
    mCopy->tree().PutInWaitingUsers();
    const QAbstractItemModel *model = mCopy->window().TreeControl().model();
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);

    // Colleagues log out and in again, one after the other: the view, which
    // lays out every node again after each turn it changed in, changes once
    // for all of them, a moment later.
    constexpr int kComings = 20;
    for (int k = 0; k < kComings; ++k) {
        // With one user on line, the same colleague leaves and comes back twenty times.
        record("QUT", k % online);
        record("USR", k % online);
    }
    // Just after the records, the model has not changed at all.
    QCOMPARE(removed.size(), 0);
    QCOMPARE(inserted.size(), 0);
    // A moment later, rows have been removed and inserted.
    QTRY_VERIFY_WITH_TIMEOUT(!removed.isEmpty() && !inserted.isEmpty(), 5000);
    QCOMPARE(mCopy->dump().count(QStringLiteral("\n  U 10.9.")), online);
}

void tst_UserTree::aCrowdsTrimLeavesTreeAndRememberedAsTheyWere_data()
{
    QTest::addColumn<int>("leaving");
    // Fewer than a crowd leaving costs no trim.
    QTest::newRow("50, the smallest crowd") << int(DepartureTrim::kCrowd);
    QTest::newRow("100") << 100;
    QTest::newRow("10,000") << 10000;
}

// After a crowd has left, the trim makes the remembered users and the tree
// anew in fresh memory: what the user sees, picked and folded, and who is
// remembered under which name, is exactly as before.
void tst_UserTree::aCrowdsTrimLeavesTreeAndRememberedAsTheyWere()
{
    QFETCH(int, leaving);
    AppContext &ctx = mCopy->ctx();
    const auto record = [&](const char *command, int i) {
        MessageRecord r;
        r.f0 = QString::fromLatin1(command);
        r.f1 = QStringLiteral("PC%1").arg(i);
        r.f2 = QStringLiteral("10.9.%1.%2").arg(i / 250).arg(i % 250);
        r.f3 = QStringLiteral("USER%1").arg(i);
        r.f4 = QStringLiteral("Colleague %1").arg(i);
        // User 0 stays in SALES, and the others spread over DEPT0 to DEPT6.
        r.f5 = i == 0 ? QStringLiteral("SALES") : QStringLiteral("DEPT%1").arg(i % 7);
        ctx.startForm->dispatcher().DispatchLanMessage(BuildMessage(r), r.f2);
    };
    // One colleague stays; the rest come and go.
    for (int i = 0; i <= leaving; ++i)
        record("USR", i);
    // Everyone but user 0 leaves, so the list remembers them all and the tree shows them offline.
    for (int i = 1; i <= leaving; ++i)
        record("QUT", i);
    // One the user saved, with everything the list knows of a user.
    LastUserEntry saved{QStringLiteral("FEMALE"), QStringLiteral("Kept Colleague"),
                        QStringLiteral("SALES")};
    // The entry is set with every field the list keeps, so the comparison after the trim covers
    // each of them.
    saved.saved = true;
    saved.daysSeen = 12;
    saved.lastSeen = QDate(2026, 3, 4);
    saved.noted = {QStringLiteral("10.8.0.1"), 12, QDate(2026, 3, 4)};
    saved.claimed = {QStringLiteral("10.8.0.2"), 2, QDate(2026, 3, 5)};
    ctx.lvwLastUsers.set(QStringLiteral("KEPT@PCK"), saved);
    UserTree &tree = mCopy->tree();
    tree.FillUserlist();

    // The user folded his own department, picked a remembered colleague and
    // scrolled down the tree.
    QTreeWidget &view = mCopy->window().TreeControl();
    view.resize(200, 300);
    tree.node(QStringLiteral("SALES"))->setExpanded(false);
    // The last colleague to leave, who now sits among the offline users.
    const QString picked = QStringLiteral("USER%1@PC%1").arg(leaving);
    QVERIFY(tree.IsOffline(picked));
    view.setCurrentItem(tree.node(picked));
    // The layout is done now so that the scroll bar has its range before it is moved.
    view.doItemsLayout();
    QVERIFY(view.verticalScrollBar()->maximum() > 0);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);

    // Every field of every remembered entry, one line each in the list's own order, so the
    // comparison after the trim also checks that order.
    const auto listed = [&] {
        QStringList lines;
        for (const auto &e : ctx.lvwLastUsers) {
            const LastUserEntry &v = e.value;
            lines << QStringList{e.key,
                                 v.gender,
                                 v.displayName,
                                 v.group,
                                 QString::number(v.saved),
                                 QString::number(v.daysSeen),
                                 v.lastSeen.toString(Qt::ISODate),
                                 v.noted.address,
                                 QString::number(v.noted.days),
                                 v.noted.lastDay.toString(Qt::ISODate),
                                 v.claimed.address,
                                 QString::number(v.claimed.days),
                                 v.claimed.lastDay.toString(Qt::ISODate)}
                         .join(QLatin1Char('|'));
        }
        return lines;
    };
    const QStringList remembered = listed();
    QVERIFY(remembered.contains(QStringLiteral("KEPT@PCK|FEMALE|Kept Colleague|SALES|1|12|"
                                               "2026-03-04|10.8.0.1|12|2026-03-04|10.8.0.2|2|"
                                               "2026-03-05")));
    const QString shown = dump();
    // The picture on screen is kept to be compared pixel for pixel after the trim.
    const QImage seen = view.viewport()->grab().toImage();
    const int top = view.verticalScrollBar()->value();

    // The clock is moved past the quiet period, and the check must then trim exactly once.
    mCopy->copy().clock().advanceMSecs(DepartureTrim::kQuietMilliseconds);
    ctx.startForm->presence().departures().checkQuiet();
    QCOMPARE(ctx.startForm->presence().departures().trims(), 1);

    QCOMPARE(listed(), remembered);
    QCOMPARE(dump(), shown);
    // The selection, the scroll position and the picture on screen must all be as they were before
    // the trim.
    QCOMPARE(UserTree::Key(view.currentItem()), picked);
    QVERIFY(view.currentItem()->isSelected());
    QCOMPARE(view.verticalScrollBar()->value(), top);
    QVERIFY(view.viewport()->grab().toImage() == seen);

    // A newcomer who takes a remembered colleague's name is still shown by
    // his user@host form: the names are known again after the trim.
    const LastUserEntry *last = ctx.lvwLastUsers.find(picked);
    QVERIFY(last);
    MessageRecord claim;
    claim.f0 = QStringLiteral("USR");
    claim.f1 = QStringLiteral("PCNEW");
    claim.f2 = QStringLiteral("10.9.250.1");
    claim.f3 = QStringLiteral("NEWCOMER");
    claim.f4 = last->displayName;
    claim.f5 = QStringLiteral("SALES");
    ctx.startForm->dispatcher().DispatchLanMessage(BuildMessage(claim), claim.f2);
    QVERIFY(ctx.Users.contains(claim.f2));
    // The name he claimed is taken from him, which shows that the rebuilt list still knows whose
    // it is.
    QCOMPARE(ctx.Users.value(claim.f2)->NickName(), QString());
}

VELMORA_TEST(tst_UserTree)
#include "tst_UserTree.moc"
