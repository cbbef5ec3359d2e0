#include "MainWindowCopy.h"

#include "chat/ChatSubsystem.h"
#include "chat/frmChat.h"
#include "chat/frmChatOffline.h"
#include "core/GreetingBound.h"
#include "core/ModNotices.h"
#include "core/WindowRegistry.h"
#include "platform/CodePage.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"

#include "support/FakeClock.h"
#include "support/RecordSink.h"
#include "support/RecordingLauncher.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// A colleague the copy remembers keeps his display name while he is away: a
// stranger who logs in under it is shown by his user@host, in the tree, in
// his chat and in the list of remembered users, today and after a restart.
// A user@host form is held the same way by its user, on line or remembered,
// whatever he calls himself; one whose user@host form another showed first
// is told apart by his address.
class tst_RememberedNames : public QObject
{
    Q_OBJECT
private slots:
    void strangerDoesNotTakeAwayColleaguesName();
    void strangerCannotRenameHimselfToIt();
    void nameTheLocalUserShowsStaysRememberedForItsHolder();
    void strangerCannotShowAColleaguesUserAtHost_data();
    void strangerCannotShowAColleaguesUserAtHost();
    void userAtHostShownFirstByAnotherIsToldApartByAddress();
};

namespace {

const QString kBob = QStringLiteral("BOB@PC-B");
const QString kMallory = QStringLiteral("MALLORY@EVIL");
constexpr int kMalloryHost = 3;
constexpr int kBobHost = 4;
constexpr int kCarolHost = 5;
constexpr int kSecondCarolHost = 6;

// The copy of ALICE@PC2 with its real tree and chat windows; its offline-user
// list file holds list before it starts.
class Office
{
public:
    explicit Office(const QByteArray &list, const QString &displayName = QString())
    {
        TestCopy::Options o;
        o.codePage = 1251; // an office that writes Cyrillic
        o.broadcastTargets = {TestNetwork::hostAddress(2)};
        mCopy = std::make_unique<MainWindowCopy>(o, [&](AppContext &ctx) {
            QDir().mkpath(ctx.paths.dataFolder);
            QFile file(ctx.paths.dataFolder + QStringLiteral("/ALICE@PC2"));
            if (file.open(QIODevice::WriteOnly))
                file.write(list);
            ctx.settings().SaveSetting("Options", "DisplayName", displayName);
            mChat = std::make_unique<ChatSubsystem>(ctx);
            ctx.setWindowFactory(mChat.get());
        });
    }
    // The next card, once the one on screen (which must have started) has gone
    // and the pause after it passed.
    void nextCard()
    {
        mCopy->copy().launcher().endWatched();
        mCopy->copy().clock().advanceMSecs(20000);
        ctx().Greetings->showHeld();
    }
    // Log-in cards on; the card program is a stand-in the launcher records.
    void allowCards()
    {
        QFile program(ctx().paths.shippedFolder + "/" + ModNotices::kGreetingProgram);
        if (program.open(QIODevice::WriteOnly))
            program.setPermissions(program.permissions() | QFile::ExeOwner);
        UserOptForm(ctx()).ChkGenOpt[1].Value = 1;
    }
    ~Office()
    {
        mCopy.reset();
        mChat.reset();
    }

    bool started() const { return mCopy->started(); }
    AppContext &ctx() { return mCopy->ctx(); }
    // The users' nodes of the tree, key and text, one a line; the peers'
    // addresses written by name.
    QString users()
    {
        QStringList nodes;
        for (const QString &line : mCopy->dump().split(QLatin1Char('\n'))) {
            const QString node = line.trimmed().section(QLatin1Char(' '), 0, -2);
            if (node.startsWith(QLatin1String("U ")) || node.startsWith(QLatin1String("O ")))
                nodes << node;
        }
        return nodes.join(QLatin1Char('\n'))
            .replace(TestNetwork::address(kMalloryHost), QStringLiteral("MALLORY-IP"))
            .replace(TestNetwork::address(kBobHost), QStringLiteral("BOB-IP"))
            .replace(TestNetwork::address(kCarolHost), QStringLiteral("CAROL-IP"))
            .replace(TestNetwork::address(kSecondCarolHost), QStringLiteral("CAROL2-IP"));
    }
    // The greeting cards started, each as its command line.
    QStringList cards()
    {
        QStringList out;
        for (const RecordingLauncher::Started &card : mCopy->copy().launcher().started)
            out << card.arguments.join(QLatin1Char(' '));
        return out;
    }
    QString chatText(const QString &key)
    {
        auto *chat = qobject_cast<frmChat *>(WindowRegistry::Find(ctx().ChatWindows, key));
        return chat ? chat->rtfMesreceive->Text() : QString();
    }
    // The sender's name in the viewer of offline messages from ip.
    QString offlineSender(const QString &ip)
    {
        auto *viewer = qobject_cast<frmChatOffline *>(WindowRegistry::Find(ctx().OfflineChats, ip));
        return viewer ? viewer->lblUserName->text() : QString();
    }
    QStringList notices() { return mCopy->copy().prompt().texts(); }
    QString typingText(const QString &key)
    {
        auto *chat = qobject_cast<frmChat *>(WindowRegistry::Find(ctx().ChatWindows, key));
        return chat ? chat->lblstatus->text() : QString();
    }
    // Exits as the user does; the list file's bytes afterwards.
    QByteArray exit()
    {
        ctx().startForm->Form_Unload();
        mCopy->copy().settleWrites();
        QFile file(ctx().paths.dataFolder + QStringLiteral("/ALICE@PC2"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private:
    std::unique_ptr<ChatSubsystem> mChat;
    std::unique_ptr<MainWindowCopy> mCopy;
};

// A peer at its own loopback address that logs in and chats under the names given.
struct Peer
{
    Peer(int host, const QString &user, const QString &hostName, const QString &nick,
         const QString &group)
        : sink(TestNetwork::hostAddress(host))
        , ip(TestNetwork::address(host))
        , user(user)
        , hostName(hostName)
        , nick(nick)
        , group(group)
    {}

    bool logsIn(Office &to)
    {
        send(to, {"LGN", hostName, ip, user, nick, group, "", "Male"});
        return QTest::qWaitFor([&] { return to.ctx().Users.contains(ip); }, 5000);
    }

    void logsOut(Office &to) { send(to, {"QUT", hostName, ip, user, nick}); }

    void renamesTo(Office &to, const QString &name)
    {
        send(to, {"NCH", "", ip, name, user, hostName});
    }

    void typesUnder(Office &to, const QString &name)
    {
        send(to, {"STA", "1", ip, hostName, user, name, group});
    }

    // Each under the display name given.
    void sendsOffline(Office &to, const QString &name, const QString &text)
    {
        const QString rtf = QStringLiteral("{\\rtf1\\ansi %1}").arg(text);
        send(to, {"CHF", rtf, ip, user, hostName, name, "end", "", group});
    }
    void blocksChatUnder(Office &to, const QString &name)
    {
        send(to, {"BLO", "", ip, hostName, user, "Chat", name});
    }

    void says(Office &to, const QString &text)
    {
        const QString rtf = QStringLiteral("{\\rtf1\\ansi %1}").arg(text);
        send(to, {"CHT", rtf, ip, hostName, "", "0", "end", user, group});
    }

    // A record of these fields, from f0 on, in the office's code page.
    void send(Office &to, const QStringList &fields)
    {
        MessageRecord r;
        for (int i = 0; i < fields.size(); ++i)
            r.field(i) = fields.at(i);
        sink.sendRaw(CodePage::find(1251)->fromUnicode(BuildMessage(r)),
                     to.ctx().endpoints.bindAddress);
    }

    RecordSink sink;
    QString ip, user, hostName, nick, group;
};

} // namespace

void tst_RememberedNames::strangerDoesNotTakeAwayColleaguesName()
{
    auto office = std::make_unique<Office>("BOB@PC-B\tMALE\tBOB\tSALES");
    QVERIFY(office->started());
    office->allowCards();
    Peer mallory(kMalloryHost, "MALLORY", "EVIL", "Bob", "");
    Peer bob(kBobHost, "BOB", "PC-B", "Bob", "SALES");
    QVERIFY(mallory.sink.isBound() && bob.sink.isBound());

    // Bob is away; the stranger announces his name, and is greeted as the
    // tree shows him.
    QVERIFY(mallory.logsIn(*office));
    QTRY_COMPARE_WITH_TIMEOUT(office->cards(),
                              QStringList{"Velmo<DE>User<DE>Mallory@evil<DE>logged in."}, 5000);
    QCOMPARE(office->users(), QStringLiteral("U ME \"Alice@pc2\"\n"
                                             "U MALLORY-IP \"Mallory@evil\"\n"
                                             "O BOB@PC-B \"Bob\""));

    // The real Bob comes and is shown as himself, in the tree and in his chat.
    QVERIFY(bob.logsIn(*office));
    QCOMPARE(office->users(), QStringLiteral("U ME \"Alice@pc2\"\n"
                                             "U MALLORY-IP \"Mallory@evil\"\n"
                                             "U BOB-IP \"Bob\""));
    bob.says(*office, "hello");
    mallory.says(*office, "hi");
    QTRY_COMPARE_WITH_TIMEOUT(office->chatText(kBob), QStringLiteral("Bob says\r\nhello\r\n"),
                              5000);
    QTRY_COMPARE_WITH_TIMEOUT(office->chatText(kMallory),
                              QStringLiteral("Mallory@evil says\r\nhi\r\n"), 5000);

    // The list keeps Bob's name; the stranger is remembered by his own.
    const QByteArray list = office->exit();
    QCOMPARE(list, QByteArray("BOB@PC-B\tMALE\tBob\tSALES\r\nMALLORY@EVIL\tMALE\tMALLORY\tOTHERS"));

    // After a restart the one "Bob" among the offline users is Bob.
    office = std::make_unique<Office>(list);
    QVERIFY(office->started());
    QCOMPARE(office->users(), QStringLiteral("U ME \"Alice@pc2\"\n"
                                             "O BOB@PC-B \"Bob\"\n"
                                             "O MALLORY@EVIL \"Mallory\""));
    // And the stranger cannot take it back while Bob is away.
    QVERIFY(mallory.logsIn(*office));
    QCOMPARE(office->ctx().Users.value(mallory.ip)->NickName(), QString());
    QCOMPARE(office->exit(),
             QByteArray("BOB@PC-B\tMALE\tBOB\tSALES\r\nMALLORY@EVIL\tMALE\t\tOTHERS"));
}

void tst_RememberedNames::strangerCannotRenameHimselfToIt()
{
    Office office("BOB@PC-B\tMALE\tBOB\tSALES");
    QVERIFY(office.started());
    office.allowCards();
    Peer mallory(kMalloryHost, "MALLORY", "EVIL", "Mal", "");
    QVERIFY(mallory.logsIn(office));
    QTRY_COMPARE_WITH_TIMEOUT(office.cards(), QStringList{"Velmo<DE>User<DE>Mal<DE>logged in."},
                              5000);
    mallory.renamesTo(office, "B\u043eb");
    QTRY_COMPARE_WITH_TIMEOUT(office.users(),
                              QStringLiteral("U ME \"Alice@pc2\"\n"
                                             "U MALLORY-IP \"Mallory@evil\"\n"
                                             "O BOB@PC-B \"Bob\""),
                              5000);
    // Her log-out still claims the name; the card names her as the tree did.
    mallory.nick = "Bob";
    mallory.logsOut(office);
    QTRY_VERIFY_WITH_TIMEOUT(!office.ctx().Users.contains(mallory.ip), 5000);
    office.nextCard();
    QTRY_COMPARE_WITH_TIMEOUT(office.cards(),
                              (QStringList{"Velmo<DE>User<DE>Mal<DE>logged in.",
                                           "Velmo<DE>User<DE>Mallory@evil<DE>logged out."}),
                              5000);
    QCOMPARE(office.exit(),
             QByteArray("BOB@PC-B\tMALE\tBOB\tSALES\r\nMALLORY@EVIL\tMALE\t\tOTHERS"));
}

void tst_RememberedNames::nameTheLocalUserShowsStaysRememberedForItsHolder()
{
    // The user of this copy took Bob's name while Bob was away: Bob is told,
    // and shown by his user@host, but the list still knows him as Bob.
    Office office("BOB@PC-B\tMALE\tBOB\tSALES", "bob");
    QVERIFY(office.started());
    Peer bob(kBobHost, "BOB", "PC-B", "Bob", "SALES");
    QVERIFY(bob.logsIn(office));
    QVERIFY(bob.sink.waitForCommand("IDN") >= 0);
    QCOMPARE(office.users(), QStringLiteral("U ME \"Bob\"\n"
                                            "U BOB-IP \"Bob@pc-b\""));
    QCOMPARE(office.exit(), QByteArray("BOB@PC-B\tMALE\tBOB\tSALES"));
}

void tst_RememberedNames::strangerCannotShowAColleaguesUserAtHost_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("carolOnLine");
    QTest::addColumn<QString>("logsInAs");
    QTest::addColumn<QString>("renamesTo");
    QTest::addColumn<QString>("tree");
    // Carol has no display name: the tree shows her as "Carol@pc-c".
    const QString carolOnLine = QStringLiteral("U ME \"Alice@pc2\"\n"
                                               "U MALLORY-IP \"Mallory@evil\"\n"
                                               "U CAROL-IP \"Carol@pc-c\"");
    QTest::newRow("on line") << QByteArray() << true << "Carol@pc-c" << QString() << carolOnLine;
    QTest::newRow("look-alike, on line")
        << QByteArray() << true << QStringLiteral("\u0421arol@p\u0441-c") << QString()
        << carolOnLine;
    QTest::newRow("by a rename, on line")
        << QByteArray() << true << "Mal" << QStringLiteral("CAROL@PC-C") << carolOnLine;
    QTest::newRow("remembered") << QByteArray("CAROL@PC-C\tFEMALE\t\tSALES") << false
                                << "carol@PC-C" << QString()
                                << QStringLiteral("U ME \"Alice@pc2\"\n"
                                                  "U MALLORY-IP \"Mallory@evil\"\n"
                                                  "O CAROL@PC-C \"Carol@pc-c\"");
    // Remembered under a display name, she still holds her user@host form.
    QTest::newRow("remembered with a display name")
        << QByteArray("CAROL@PC-C\tFEMALE\tCAROL\tSALES") << false << "Carol@pc-c" << QString()
        << QStringLiteral("U ME \"Alice@pc2\"\n"
                          "U MALLORY-IP \"Mallory@evil\"\n"
                          "O CAROL@PC-C \"Carol\"");
}

void tst_RememberedNames::strangerCannotShowAColleaguesUserAtHost()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, carolOnLine);
    QFETCH(QString, logsInAs);
    QFETCH(QString, renamesTo);
    QFETCH(QString, tree);
    Office office(list);
    QVERIFY(office.started());
    Peer carol(kCarolHost, "CAROL", "PC-C", "", "SALES");
    Peer mallory(kMalloryHost, "MALLORY", "EVIL", logsInAs, "");
    QVERIFY(carol.sink.isBound() && mallory.sink.isBound());
    if (carolOnLine)
        QVERIFY(carol.logsIn(office));
    QVERIFY(mallory.logsIn(office));
    if (!renamesTo.isEmpty()) {
        mallory.renamesTo(office, renamesTo);
        QTRY_COMPARE_WITH_TIMEOUT(office.ctx().Users.value(mallory.ip)->NickName(), QString(),
                                  5000);
    }
    QCOMPARE(office.users(), tree);
    // Her chat names her as the tree does, also when her typing names her
    // otherwise.
    mallory.says(office, "hi");
    QTRY_COMPARE_WITH_TIMEOUT(office.chatText(kMallory),
                              QStringLiteral("Mallory@evil says\r\nhi\r\n"), 5000);
    mallory.typesUnder(office, "Carol@pc-c");
    QTRY_COMPARE_WITH_TIMEOUT(office.typingText(kMallory),
                              QStringLiteral("Mallory@evil is typing Messsage"), 5000);
    mallory.sendsOffline(office, "Carol@pc-c", "later");
    QTRY_COMPARE_WITH_TIMEOUT(office.offlineSender(mallory.ip), QStringLiteral("Mallory@evil"),
                              5000);
    mallory.blocksChatUnder(office, "Carol@pc-c");
    QTRY_VERIFY_WITH_TIMEOUT(
        office.notices().join('\n').contains(QStringLiteral("to the user 'Mallory@evil'")), 5000);
}

void tst_RememberedNames::userAtHostShownFirstByAnotherIsToldApartByAddress()
{
    Office office("");
    QVERIFY(office.started());
    office.allowCards();
    Peer mallory(kMalloryHost, "MALLORY", "EVIL", "Carol@pc-c", "");
    Peer carol(kCarolHost, "CAROL", "PC-C", "", "SALES");
    Peer secondCarol(kSecondCarolHost, "CAROL", "PC-C", "", "SALES");
    QVERIFY(mallory.sink.isBound() && carol.sink.isBound() && secondCarol.sink.isBound());
    const QString carolByAddress =
        QStringLiteral("Carol@pc-c (%1)").arg(TestNetwork::address(kCarolHost));

    // Nobody knew Carol when a stranger took her user@host form as his
    // display name: he came first and keeps it, and she is told apart.
    QVERIFY(mallory.logsIn(office));
    QTRY_COMPARE_WITH_TIMEOUT(office.cards(),
                              QStringList{"Velmo<DE>User<DE>Carol@pc-c<DE>logged in."}, 5000);
    QVERIFY(carol.logsIn(office));
    office.nextCard();
    QTRY_COMPARE_WITH_TIMEOUT(
        office.cards(),
        (QStringList{"Velmo<DE>User<DE>Carol@pc-c<DE>logged in.",
                     "Velmo<DE>User<DE>" + carolByAddress + "<DE>logged in."}),
        5000);
    // A copy at another address that gives her user@host is told apart too.
    QVERIFY(secondCarol.logsIn(office));
    QCOMPARE(office.users(), QStringLiteral("U ME \"Alice@pc2\"\n"
                                            "U MALLORY-IP \"Carol@pc-c\"\n"
                                            "U CAROL-IP \"Carol@pc-c (CAROL-IP)\"\n"
                                            "U CAROL2-IP \"Carol@pc-c (CAROL2-IP)\""));
    carol.says(office, "hello");
    QTRY_COMPARE_WITH_TIMEOUT(office.chatText("CAROL@PC-C"),
                              carolByAddress + QStringLiteral(" says\r\nhello\r\n"), 5000);

    // Her renames are judged as her log-in was.
    carol.renamesTo(office, "Carol");
    QTRY_COMPARE_WITH_TIMEOUT(office.users().section('\n', 2, 2),
                              QStringLiteral("U CAROL-IP \"Carol\""), 5000);
    carol.renamesTo(office, "");
    QTRY_COMPARE_WITH_TIMEOUT(office.users().section('\n', 2, 2),
                              QStringLiteral("U CAROL-IP \"Carol@pc-c (CAROL-IP)\""), 5000);

    // Once the stranger has left, Carol on line holds her user@host form
    // first: he does not get it back by logging in again.
    mallory.logsOut(office);
    QTRY_VERIFY_WITH_TIMEOUT(!office.ctx().Users.contains(mallory.ip), 5000);
    QVERIFY(mallory.logsIn(office));
    QCOMPARE(office.ctx().Users.value(mallory.ip)->ShownName(), QStringLiteral("Mallory@Evil"));

    // The list remembers each by a name of his own: the stranger by the one
    // he was shown with, Carol by her user name, not by the user@host form
    // that looks like his.
    QCOMPARE(office.exit(), QByteArray("MALLORY@EVIL\tMALE\tCarol@pc-c\tOTHERS\r\n"
                                       "CAROL@PC-C\tMALE\tCAROL\tSALES"));
}

VELMORA_TEST(tst_RememberedNames)
#include "tst_RememberedNames.moc"
