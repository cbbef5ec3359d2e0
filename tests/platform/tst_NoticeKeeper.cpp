#include "platform/NoticeKeeper.h"
#include "platform/SettingsStore.h"

#include "support/ScaleCost.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// The notices of an exit are kept for the next start in room of a fixed size:
// however many an exit raises, the room and the settings beside it stay as
// large as they are, every notice reaches the error output, and the next
// start shows what was kept once.
class tst_NoticeKeeper : public QObject
{
    Q_OBJECT
private slots:
    void anExitsNoticesKeepTheirRoom_data();
    void anExitsNoticesKeepTheirRoom();
    void aStartWritesTheRoomOnlyWhenItIsNotBlank();
};

void tst_NoticeKeeper::anExitsNoticesKeepTheirRoom_data()
{
    ScaleCost::addSizeRows("notices");
}

void tst_NoticeKeeper::anExitsNoticesKeepTheirRoom()
{
    QFETCH(int, notices);
    QTemporaryDir home;
    const QString ini = home.filePath(QStringLiteral("Velmora.ini"));
    const QString room = home.filePath(QStringLiteral("ExitNotices.txt"));
    int errorLines = 0;
    QStringList takenAtStart;
    // Three runs, each ending with the same notices: nothing piles up.
    for (int run = 0; run < 3; ++run) {
        SettingsStore settings(ini);
        ScriptedPrompt prompt;
        NoticeKeeper keeper(prompt, settings, [&errorLines](const QString &) { ++errorLines; });
        takenAtStart = keeper.TakeKept();
        QCOMPARE(QFileInfo(room).size(), ExitNoticeFile::kRoom);
        keeper.setExiting(true);
        for (int i = 0; i < notices; ++i)
            keeper.notify(QStringLiteral("Notice %1 of the exit: a file was not written.").arg(i),
                          QStringLiteral("Velmora"), PromptService::Icon::Warning);
        QVERIFY(settings.sync());
        QCOMPARE(QFileInfo(room).size(), ExitNoticeFile::kRoom);
        QVERIFY(QFileInfo(ini).size() < 4096);
        if (run > 0) {
            // The last exit's notices, as far as the room and the settings held them.
            QVERIFY(!takenAtStart.isEmpty());
            QCOMPARE(takenAtStart.constFirst(),
                     QStringLiteral("Notice 0 of the exit: a file was not written."));
            QVERIFY(takenAtStart.size() <= notices);
            // A hundred fit in the room; past it twenty more go to the settings.
            QCOMPARE(takenAtStart.size() == notices, notices <= 100);
        }
    }
    QCOMPARE(errorLines, 3 * notices);

    // A notice costs the same however many came before it in the exit. Up
    // to a hundred each is a synced write, whose time is the disk's to say.
    if (notices <= 100)
        return;
    struct Exiting
    {
        Exiting(int before, const QTemporaryDir &dir)
            : settings(dir.filePath(QStringLiteral("Velmora.ini")))
            , keeper(prompt, settings, [](const QString &) {})
        {
            keeper.TakeKept();
            keeper.setExiting(true);
            for (int i = 0; i < before; ++i)
                notify();
        }
        void notify()
        {
            keeper.notify(QStringLiteral("a notice"), {}, PromptService::Icon::Warning);
        }
        SettingsStore settings;
        ScriptedPrompt prompt;
        NoticeKeeper keeper;
    };
    QTemporaryDir atSizeHome;
    QTemporaryDir at100Home;
    Exiting atSize(notices, atSizeHome);
    Exiting at100(100, at100Home);
    const double costAtSize = ScaleCost::nsPerEvent(
        20, [&](int) { atSize.notify(); }, {}, 3);
    const double costAt100 = ScaleCost::nsPerEvent(
        20, [&](int) { at100.notify(); }, {}, 3);
    QVERIFY2(ScaleCost::flat(costAtSize, costAt100),
             ScaleCost::told(costAtSize, costAt100, notices));
}

// Every start takes the room; after an exit with nothing to say it is whole
// and blank, and the start must not write and sync it on the window's thread.
// A room that held notices, was cut short or grew is made whole and blank again.
void tst_NoticeKeeper::aStartWritesTheRoomOnlyWhenItIsNotBlank()
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("ExitNotices.txt"));
    const QDateTime longAgo(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const auto setWritten = [&path](const QDateTime &when) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    const auto written = [&path] {
        return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    };
    const auto bytes = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray blank(ExitNoticeFile::kRoom, ' ');

    // First start: the room is made.
    QCOMPARE(ExitNoticeFile(path).Take(), QStringList());
    QCOMPARE(bytes(), blank);

    // A start after a quiet exit leaves it untouched.
    setWritten(longAgo);
    {
        ExitNoticeFile room(path);
        QCOMPARE(room.Take(), QStringList());
        QCOMPARE(written(), longAgo);
        QCOMPARE(bytes(), blank);
        // The exit of that run still writes from the start of the room.
        QVERIFY(room.Add(QStringLiteral("first")));
        QVERIFY(room.Add(QStringLiteral("second")));
    }
    QVERIFY(bytes().startsWith("first\nsecond\n"));

    // A start after an exit that spoke takes its lines and blanks the room.
    setWritten(longAgo);
    QCOMPARE(ExitNoticeFile(path).Take(),
             QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    QVERIFY(written() != longAgo);
    QCOMPARE(bytes(), blank);

    // A room cut short, or grown past its size, is made whole again.
    for (const qint64 size : {ExitNoticeFile::kRoom - 1, ExitNoticeFile::kRoom + 1}) {
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(QByteArray(size, ' ')), size);
        }
        setWritten(longAgo);
        QCOMPARE(ExitNoticeFile(path).Take(), QStringList());
        QVERIFY(written() != longAgo);
        QCOMPARE(bytes(), blank);
    }
}

VELMORA_TEST(tst_NoticeKeeper)
#include "tst_NoticeKeeper.moc"
