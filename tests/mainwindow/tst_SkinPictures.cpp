/*
 * Checks a picture store that maps upper-case keys to fixed-size pixmaps, and a tray icon that
 * alternates between two of those pictures. Each test builds its own default SkinPictures. The
 * store is checked for each key's size and the order of keys(), for null results on keys that
 * differ in case or spacing, and for paired pictures that share a size but not their pixels. The
 * tray is checked through its timer slot: every tick flips PictureKey and Tag while blinking, and
 * stopping puts NETOFF/OFF back.
 */
#include "mainwindow/TrayIcon.h"
#include "widgets/SkinPictures.h"

#include "support/TestRegistry.h"

#include <QImage>
#include <QtTest>

// The named pictures and the tray icon's blink.
class tst_SkinPictures : public QObject
{
    Q_OBJECT
private slots:
    void everyNamedPictureAtItsSize();
    void unknownKeysGiveNoPicture();
    void swappedPicturesDiffer();
    void trayBlinksBetweenNetOnAndNetOff();
};

void tst_SkinPictures::everyNamedPictureAtItsSize()
{
    const SkinPictures pictures;
    const QSize tool(22, 21);
    const QSize small(16, 16);
    const QList<QPair<QString, QSize>> expected{
        {"BOLD", tool},       {"ITALIC", tool},      {"UNDERLINE", tool},     {"SPEAKOFF", tool},
        {"VOICEON", tool},    {"FONT", tool},        {"VOICEOFF", tool},      {"SPEAKON", tool},
        {"HANDSOFF", tool},   {"COLOR", tool},       {"EMOTION", tool},       {"PRESETMSG", tool},
        {"VOICEDIS", tool},   {"HANDSON", tool},     {"SPEAKDIS", tool},      {"HAND", {32, 32}},
        {"USER", small},      {"USERSOFFUP", small}, {"USERSOFFDOWN", small}, {"USERSDOWN", small},
        {"USERSUP", small},   {"MALE", small},       {"FEMALE", small},       {"MALEOFF", small},
        {"FEMALEOFF", small}, {"CLOSE", small},      {"CLOSEOVER", small},    {"MINOVER", small},
        {"MIN", small},       {"SENDFILE", tool},    {"LOGO", small},         {"NETON", small},
        {"NETOFF", small},    {"HELP", {13, 16}}};
    // The keys are collected in the order of the table, so the comparison below also fixes the
    // order that keys() reports.
    QStringList keys;
    for (const auto &[key, size] : expected) {
        keys << key;
        QCOMPARE(pictures.GetPicture(key).size(), size);
    }
    // Adding a picture to the store means adding it to the table above, at its place in that
    // order.
    QCOMPARE(pictures.keys(), keys);
    for (const QString &tab : QStringList{"REMINDER", "USER", "NOTES"}) {
        // Tab pictures come from their own lookup, TabPicture(), and all six of them are 73 by 17.
        QCOMPARE(pictures.TabPicture(tab + QString("NORMAL")).size(), QSize(73, 17));
        QCOMPARE(pictures.TabPicture(tab + QString("CLICKED")).size(), QSize(73, 17));
    }
}

void tst_SkinPictures::unknownKeysGiveNoPicture()
{
    const SkinPictures pictures;
    // "close" and "MALE " both miss, so the lookup takes a key only exactly as stored, with the
    // same case and no spaces.
    for (const QString &key : {QString(), QString("close"), QString("NOSUCH"), QString("MALE ")})
        QVERIFY(pictures.GetPicture(key).isNull());
}

void tst_SkinPictures::swappedPicturesDiffer()
{
    const SkinPictures pictures;
    const QList<QPair<QString, QString>> pairs{{"CLOSE", "CLOSEOVER"},   {"MIN", "MINOVER"},
                                               {"NETON", "NETOFF"},      {"MALE", "MALEOFF"},
                                               {"USERSUP", "USERSDOWN"}, {"SPEAKON", "SPEAKOFF"}};
    for (const auto &[a, b] : pairs) {
        const QImage first = pictures.GetPicture(a).toImage();
        const QImage second = pictures.GetPicture(b).toImage();
        QCOMPARE(first.size(), second.size());
        // The comparison is on QImage pixels, so two entries that share one image would fail here
        // even though their keys differ.
        QVERIFY2(first != second, qPrintable(a + " looks like " + b));
    }
}

void tst_SkinPictures::trayBlinksBetweenNetOnAndNetOff()
{
    const SkinPictures pictures;
    TrayIcon tray(pictures);
    QCOMPARE(tray.PictureKey, QString("NETOFF"));
    tray.SetBlink(true);
    QVERIFY(tray.isBlinking());
    QStringList seen;
    // From NETOFF, the first tick gives NETON/ON, the second NETOFF/OFF and the third NETON/ON
    // again.
    for (int i = 0; i < 3; ++i) {
        tray.tmrTray_Timer();
        seen << tray.PictureKey + "/" + tray.Tag;
    }
    QCOMPARE(seen, (QStringList{"NETON/ON", "NETOFF/OFF", "NETON/ON"}));
    tray.SetBlink(false);
    QVERIFY(!tray.isBlinking());
    // The tray is stopped after an odd number of ticks, while it shows NETON, and it still ends on
    // NETOFF/OFF.
    QCOMPARE(tray.PictureKey, QString("NETOFF"));
    QCOMPARE(tray.Tag, QString("OFF"));
}

VELMORA_TEST(tst_SkinPictures)
#include "tst_SkinPictures.moc"
