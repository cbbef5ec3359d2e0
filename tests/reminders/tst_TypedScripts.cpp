#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include "ReminderFixture.h"

#include "core/ModSend.h"
#include "core/frmStart.h"
#include "platform/CodePageHint.h"
#include "platform/FileWriteQueue.h"
#include "reminders/NoteFile.h"
#include "reminders/ReminderFile.h"
#include "transfer/TransferProtocol.h"

#include <QLineEdit>
#include <QtTest>

// What a user types in scripts other than Latin: his own files keep every
// character whatever the office's code page; what travels as 8-bit text
// arrives whole where the office's code page has the letters, and otherwise
// as "?", which the box he types in warns of.
class tst_TypedScripts : public QObject
{
    Q_OBJECT
private slots:
    void typedTextKeptOrWarned_data();
    void typedTextKeptOrWarned();
    void filesOfTodayReadAsBefore();
};

void tst_TypedScripts::typedTextKeptOrWarned_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("arrives");

    const QString czech = QStringLiteral("Žluťoučký kůň");
    const QString cyrillic = QStringLiteral("Привет Ёж");
    const QString greek = QStringLiteral("Καλημέρα");
    const QString japanese = QStringLiteral("こんにちは");
    const QString emoji = QStringLiteral("Hi 😀");
    QTest::newRow("Czech, default") << czech << 1252 << QStringLiteral("Žlu?ou?ký k??");
    QTest::newRow("Czech, 1250") << czech << 1250 << czech;
    QTest::newRow("Cyrillic, default") << cyrillic << 1252 << QStringLiteral("?????? ??");
    QTest::newRow("Cyrillic, 1251") << cyrillic << 1251 << cyrillic;
    QTest::newRow("Greek, default") << greek << 1252 << QStringLiteral("????????");
    QTest::newRow("Greek, 1253") << greek << 1253 << greek;
    QTest::newRow("Japanese, default") << japanese << 1252 << QStringLiteral("?????");
    QTest::newRow("Japanese, 1251") << japanese << 1251 << QStringLiteral("?????");
    QTest::newRow("emoji, default") << emoji << 1252 << QStringLiteral("Hi ?");
    QTest::newRow("emoji, 1250") << emoji << 1250 << QStringLiteral("Hi ?");
}

void tst_TypedScripts::typedTextKeptOrWarned()
{
    QFETCH(QString, typed);
    QFETCH(int, codePage);
    QFETCH(QString, arrives);

    TestCopy::Options ob;
    ob.hostNumber = 3;
    ob.logOnName = QStringLiteral("bob");
    ob.codePage = codePage;
    TestCopy b(ob);
    TestCopy::Options oa;
    oa.broadcastTargets = {TestNetwork::hostAddress(3)};
    oa.codePage = codePage;
    ReminderFixture a(QDateTime(QDate(2026, 3, 2), QTime(9, 0)), oa);
    AppContext &ctx = a.ctx();
    QCOMPARE(ctx.wireCodePage().number(), codePage);
    QVERIFY(ModCommon::Main(b.ctx()));
    QVERIFY(ModCommon::Main(ctx));

    // A note and a reminder keep every character through a restart.
    QString error;
    const QString note = NoteFile::WriteNew(ctx, 1000, QString(), typed, typed, &error);
    QVERIFY2(!note.isEmpty(), qPrintable(error));
    QString content;
    QCOMPARE(NoteFile::Read(note, content), NoteFile::ReadResult::Ok);
    QCOMPARE(NoteFile::Parse(content).title, typed);
    QCOMPARE(NoteFile::Parse(content).text, typed);

    ReminderList list;
    ReminderRow row = ReminderFixture::row(QStringLiteral("03/02/2026 11:00:00 AM"), 1);
    row.Title = typed;
    row.Details = typed + QStringLiteral("\nmore");
    list.add(row);
    ReminderFile::Save(ctx, list);
    QTRY_VERIFY(ctx.fileWrites().idle());
    ReminderList loaded;
    ReminderFile::Load(ctx, loaded);
    QCOMPARE(loaded.rows().size(), 1);
    QCOMPARE(loaded.rows().first().Title, row.Title);
    QCOMPARE(loaded.rows().first().Details, row.Details);

    // The display name and status reach the other copy as its code page has them.
    const QString aIp = TestNetwork::address(2);
    QTRY_VERIFY_WITH_TIMEOUT(b.ctx().Users.contains(aIp), 5000);
    ModSend::SendNameChange(ctx, TestNetwork::address(3), typed);
    ModSend::SendUserStatusMsg(ctx, typed, TestNetwork::address(3));
    QTRY_COMPARE_WITH_TIMEOUT(b.ctx().Users.value(aIp)->NickName(), arrives, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(b.ctx().Users.value(aIp)->UserStatus, arrives, 5000);

    // A file name in a transfer reaches our copies whole. A reader that
    // does not know the references gets a name of its own, no "?" in it,
    // which the sender is told of before he sends.
    const QString name = typed + QStringLiteral(".txt");
    const QByteArray header =
        ItemTransferProtocol::ItemHeader(QStringLiteral("File"), name, 5, ctx.wireCodePage());
    const auto fields = ItemTransferProtocol::ParseItemHeader(header, b.ctx().wireCodePage());
    QVERIFY(fields);
    QCOMPARE(fields->name, name);
    const QString plain = ctx.wireCodePage().toUnicode(header);
    QVERIFY2(!plain.contains(QLatin1Char('?')), qPrintable(plain));
    const QString notice = CodePageHint::FileNameNotice(ctx.wireCodePage(), {name});
    QCOMPARE(notice.isEmpty(), arrives == typed);
    if (arrives != typed)
        QVERIFY2(notice.contains(plain.section(QLatin1Char('^'), 2, 2)), qPrintable(notice));

    // The box the user types in names what would not arrive.
    QLineEdit box;
    CodePageHint hint(ctx.wireCodePage(), nullptr);
    hint.watch(&box);
    box.setText(typed);
    QCOMPARE(hint.text().isEmpty(), arrives == typed);
    QCOMPARE(hint.isHidden(), arrives == typed);
    if (arrives != typed)
        QVERIFY2(hint.text().contains(ctx.wireCodePage().name()), qPrintable(hint.text()));

    a.ctx().startForm->Form_Unload();
    b.ctx().startForm->Form_Unload();
}

void tst_TypedScripts::filesOfTodayReadAsBefore()
{
    // Windows-1252 bytes as files hold them today, including a lone "&" and
    // a "&#" that is no reference the writer makes.
    const QByteArray today = "Caf\xe9 & bar \x80 5 &#65; &#x41; &#;";
    ReminderFixture f;
    QString content;
    QFile file(NoteFile::Folder(f.ctx()) + QStringLiteral("/1.nte"));
    QVERIFY(QDir().mkpath(NoteFile::Folder(f.ctx())));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Title\x81" + today);
    file.close();
    QCOMPARE(NoteFile::Read(file.fileName(), content), NoteFile::ReadResult::Ok);
    QCOMPARE(NoteFile::Parse(content).text, Cp1252::toUnicode(today));
    // And text that fits the code page is written as the same bytes as before.
    QCOMPARE(NoteFile::Compose(QStringLiteral("Title"), Cp1252::toUnicode(today)),
             QByteArray("Title\x81" + today).replace("&#", "&#38;#"));
}

VELMORA_TEST(tst_TypedScripts)
#include "tst_TypedScripts.moc"
