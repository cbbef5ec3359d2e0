/*
 * Tests the platform layer of a chat program through one QtTest class. It covers the single-byte
 * code page codec, an insertion-ordered keyed collection, an INI-backed settings store,
 * address-list parsing and file-name checks. It also covers locale-aware receipt times,
 * twip-to-pixel rounding, window design sizes and reloading an add-in library from disk. Each
 * data-driven slot has a _data slot of the same name, which QtTest runs first to add rows that the
 * test reads with QFETCH. The window test starts a chat instance and logs a peer in before opening
 * windows. The add-in test reads mapping state from /proc/self/maps, as Linux reports it.
 */
#include "core/WindowRegistry.h"
#include "groupchat/frmGroupChat.h"
#include "platform/AddinRegistrar.h"
#include "platform/CodePage.h"
#include "platform/Cp1252.h"
#include "platform/KeyedCollection.h"
#include "platform/NetworkEndpoints.h"
#include "platform/ReceiptTime.h"
#include "platform/SafeName.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/modStartApi.h"

#include "chat/ChatTestCopy.h"
#include "support/ScaleCost.h"
#include "support/TestRegistry.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// QtTest runs the private slots in the order declared here, and runs each _data slot to fill the
// rows for the slot of the same name.
class tst_Platform : public QObject
{
    Q_OBJECT
private slots:
    void addinLibraryIsLoadedAfreshForEachRegistration();
    void codecRoundTripsEveryByte();
    void codecMapsHighControlsAndUndefinedBytes_data();
    void codecMapsHighControlsAndUndefinedBytes();
    void codecReplacesUnencodableCharacters();

    void keyedCollectionKeepsOrderAndIgnoresCase();
    void keyedCollectionCanCompareExactly();
    void keyedCollectionFindsWhatIsLeftAfterRemovals();
    void keyedCollectionCostsTheSameAtAnySize_data();
    void keyedCollectionCostsTheSameAtAnySize();

    void settingsTellMissingFromEmpty();
    void settingsKeepValuesWithCommas();

    void endpointListSkipsUnreadableEntries();
    void safeNamesStayInsideTheirFolder_data();
    void safeNamesStayInsideTheirFolder();

    void receiptTimesCannotBeMisread_data();
    void receiptTimesCannotBeMisread();
    void timesOfDayReadRightInEveryRegion_data();
    void timesOfDayReadRightInEveryRegion();
    void timesOfDayOfEveryRegionAreClean();
    void twipsGoToTheNearestPixel_data();
    void twipsGoToTheNearestPixel();
    void conversationWindowsOpenAtTheirDesignSizes();
};

void tst_Platform::codecRoundTripsEveryByte()
{
    // The bytes run 0 through 255 in order, so text index i should hold the character for byte i,
    // and the reverse map must return the exact array.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Cp1252::toUnicode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(Cp1252::fromUnicode(text), all);
    // Long 7-bit stretches go through whole: a byte after one must still be mapped.
    for (const int at : {0, 63, 64, 130}) {
        // Each offset puts the full table after a different run of 'a's, and the input then ends
        // in 70 'b's, so high bytes that follow a long 7-bit run are checked at several
        // alignments.
        const QByteArray padded = QByteArray(at, 'a') + all + QByteArray(70, 'b');
        const QString wide = Cp1252::toUnicode(padded);
        // One character per byte means the 'a' prefix shifts the table by exactly at, so mid(at,
        // 256) cuts out just its characters.
        QCOMPARE(wide.mid(at, 256), text);
        QCOMPARE(Cp1252::fromUnicode(wide), padded);
    }
}

void tst_Platform::codecMapsHighControlsAndUndefinedBytes_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");
    // Undefined bytes such as 0x81 map to the C1 code point of the same value, which lets every
    // byte come back unchanged; defined ones like 0x80 and 0x9F map to their letters.
    QTest::newRow("euro") << 0x80 << 0x20AC;
    QTest::newRow("separator 0x81") << 0x81 << 0x0081;
    QTest::newRow("0x8D") << 0x8D << 0x008D;
    QTest::newRow("0x8F") << 0x8F << 0x008F;
    QTest::newRow("0x90") << 0x90 << 0x0090;
    QTest::newRow("0x9D") << 0x9D << 0x009D;
    QTest::newRow("left quote") << 0x91 << 0x2018;
    QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("nbsp") << 0xA0 << 0x00A0;
    QTest::newRow("y diaeresis") << 0xFF << 0x00FF;
}

void tst_Platform::codecMapsHighControlsAndUndefinedBytes()
{
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    QCOMPARE(int(Cp1252::charFor(uchar(byte)).unicode()), codePoint);
    // byteFor returns an int, so the reverse map of each row must land on exactly the byte it came
    // from.
    QCOMPARE(Cp1252::byteFor(QChar(codePoint)), byte);
}

void tst_Platform::codecReplacesUnencodableCharacters()
{
    // U+0100 has no byte in the code page, so it becomes '?' while the letters on either side pass
    // through.
    QCOMPARE(Cp1252::fromUnicode(u"a\u0100b"), QByteArray("a?b"));
    const QString longText = QString(100, QLatin1Char('x')) + QChar(0x0100) + QChar(0x20AC);
    // The euro still becomes byte 0x80 after 100 ASCII characters and a replaced one, so a long
    // ASCII run does not stop the mapping of later characters.
    QCOMPARE(Cp1252::fromUnicode(longText), QByteArray(100, 'x') + "?\x80");
    QCOMPARE(Cp1252::byteFor(QChar(0x0080)), -1); // the C1 code point the euro displaced
}

void tst_Platform::keyedCollectionKeepsOrderAndIgnoresCase()
{
    // Default construction compares keys without regard to case, as the duplicate refused below
    // shows.
    KeyedCollection<int> c;
    QVERIFY(c.add(QStringLiteral("Bob@PC1"), 1));
    QVERIFY(c.add(QStringLiteral("ann@pc2"), 2));
    QVERIFY(c.add(QStringLiteral("Carl@PC3"), 3));
    // A duplicate in any case is refused and leaves the first value, 1, in place; keys() keeps the
    // spelling first added, "Bob@PC1".
    QVERIFY(!c.add(QStringLiteral("BOB@pc1"), 9));
    QCOMPARE(c.value(QStringLiteral("bob@pc1")), 1);
    QVERIFY(c.remove(QStringLiteral("ANN@PC2")));
    // Removing the middle entry closes the gap and leaves the others in insertion order.
    QCOMPARE(c.keys(), QStringList({QStringLiteral("Bob@PC1"), QStringLiteral("Carl@PC3")}));
    QCOMPARE(c.value(QStringLiteral("carl@pc3")), 3);
    QVERIFY(!c.contains(QStringLiteral("ann@pc2")));
}

void tst_Platform::keyedCollectionCanCompareExactly()
{
    // With Qt::CaseSensitive, set adds a separate entry for each spelling, so the count is 2 and
    // the lower-case key is not found.
    KeyedCollection<int> counts(Qt::CaseSensitive);
    counts.set(QStringLiteral("SALES"), 1);
    counts.set(QStringLiteral("Sales"), 2);
    QCOMPARE(counts.count(), 2);
    QCOMPARE(counts.value(QStringLiteral("SALES")), 1);
    QVERIFY(!counts.contains(QStringLiteral("sales")));
}

void tst_Platform::keyedCollectionFindsWhatIsLeftAfterRemovals()
{
    KeyedCollection<int> c;
    for (int i = 0; i < 6; ++i)
        c.add(QStringLiteral("k%1").arg(i), i);
    QVERIFY(c.remove(QStringLiteral("K0")));
    QVERIFY(c.remove(QStringLiteral("k3")));
    // A second removal of k3 finds nothing and returns false.
    QVERIFY(!c.remove(QStringLiteral("k3")));
    QVERIFY(c.add(QStringLiteral("k0"), 10)); // back in, at the end
    // set on a present key replaces the value where the key stands, so k4 keeps its third place,
    // holding 40 instead of 4.
    c.set(QStringLiteral("k4"), 40);

    QCOMPARE(c.keys(), QStringList({"k1", "k2", "k4", "k5", "k0"}));
    QCOMPARE(c.values(), QList<int>({1, 2, 40, 5, 10}));
    // Each remaining key is looked up with -1 as the fallback, so a lookup that misses after the
    // removals shows as -1 instead of the expected value.
    for (const auto &[key, value] : std::initializer_list<std::pair<const char *, int>>{
             {"k1", 1}, {"k2", 2}, {"k4", 40}, {"k5", 5}, {"k0", 10}})
        QCOMPARE(c.value(QString::fromLatin1(key), -1), value);
    // find gives a pointer-like result: null for the removed k3, and writable through * as the
    // copy below shows.
    QVERIFY(!c.find(QStringLiteral("k3")));
    QStringList newestFirst;
    for (auto it = c.rbegin(); it != c.rend(); ++it)
        newestFirst.append(it->key);
    QCOMPARE(newestFirst, QStringList({"k0", "k5", "k4", "k2", "k1"}));

    // A copy stands on its own: changing one leaves the other as it was.
    KeyedCollection<int> copy = c;
    *copy.find(QStringLiteral("k1")) = 100;
    QVERIFY(copy.remove(QStringLiteral("k2")));
    // Writing through find on the copy set k1 to 100 and the copy lost k2, yet the original still
    // reads 1 and keeps k2.
    QCOMPARE(c.value(QStringLiteral("k1")), 1);
    QCOMPARE(c.value(QStringLiteral("k2")), 2);
    QCOMPARE(copy.keys(), QStringList({"k1", "k4", "k5", "k0"}));
    // Assignment now copies the other way, and removing k5 from c afterwards leaves copy's k5 at
    // 5.
    c = copy;
    QVERIFY(c.remove(QStringLiteral("k5")));
    QCOMPARE(copy.value(QStringLiteral("k5")), 5);
    QCOMPARE(c.keys(), QStringList({"k1", "k4", "k0"}));
}

void tst_Platform::keyedCollectionCostsTheSameAtAnySize_data()
{
    // Adds one row per collection size under the column entries; the sizes come from ScaleCost.
    ScaleCost::addSizeRows("entries");
}

// A log-in and a log-out among n users on line: one add, finds, one removal.
void tst_Platform::keyedCollectionCostsTheSameAtAnySize()
{
    QFETCH(int, entries);
    // Both placeholders are %1, so arg fills them both: i = 5 gives "User5@PC5".
    const auto filled = [](int n) {
        KeyedCollection<int> users;
        for (int i = 0; i < n; ++i)
            users.add(QStringLiteral("User%1@PC%1").arg(i), i);
        return users;
    };
    int missed = 0;
    // Adds a guest in mixed case, finds it in lower case, checks the first user in upper case,
    // then removes the guest in upper case. The size is back to n after each call, and every
    // lookup crosses case.
    const auto comeAndGo = [&missed](KeyedCollection<int> &users, int i) {
        const QString key = QStringLiteral("Guest%1@PC").arg(i);
        users.add(key, -1);
        if (!users.find(key.toLower()) || !users.contains(QStringLiteral("USER0@PC0")))
            ++missed;
        users.remove(key.toUpper());
    };
    KeyedCollection<int> users = filled(entries);
    KeyedCollection<int> hundred = filled(100);
    // Times 1000 events at the row's size and 1000 at 100 entries, giving two
    // nanoseconds-per-event figures to compare.
    const double atSize = ScaleCost::nsPerEvent(1000, [&](int i) { comeAndGo(users, i); });
    const double at100 = ScaleCost::nsPerEvent(1000, [&](int i) { comeAndGo(hundred, i); });
    QCOMPARE(missed, 0);
    // After 1000 guests the collection must be unchanged: same count, first user still first, and
    // the last user still found in lower case.
    QCOMPARE(users.count(), entries);
    QCOMPARE(users.keys().constFirst(), QStringLiteral("User0@PC0"));
    QCOMPARE(users.value(QStringLiteral("user%1@pc%1").arg(entries - 1), -1), entries - 1);
    // flat decides whether the cost at the row's size stayed near the cost at 100; told builds the
    // failure message from both figures and the size.
    QVERIFY2(ScaleCost::flat(atSize, at100), ScaleCost::told(atSize, at100, entries));
}

void tst_Platform::settingsTellMissingFromEmpty()
{
    // A fresh temporary folder gives each test a file that no earlier run could have written.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Velmora.ini"));
    {
        SettingsStore s(ini);
        // A key that was never saved returns the default passed in.
        QCOMPARE(s.GetSetting(QStringLiteral("Settings"), QStringLiteral("FirstRun"),
                              QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
        // An empty string is saved as a real value, and sync must report success before the block
        // ends and the store goes away.
        s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("FirstRun"), QString());
        QVERIFY(s.sync());
    }
    SettingsStore reopened(ini);
    // After reopening, the empty value is returned instead of the default, and find reports it
    // present; only DeleteSetting makes it missing again.
    QCOMPARE(reopened.GetSetting(QStringLiteral("Settings"), QStringLiteral("FirstRun"),
                                 QStringLiteral("dflt")),
             QString());
    QVERIFY(reopened.find(QStringLiteral("Settings"), QStringLiteral("FirstRun")).has_value());
    reopened.DeleteSetting(QStringLiteral("Settings"), QStringLiteral("FirstRun"));
    QVERIFY(!reopened.find(QStringLiteral("Settings"), QStringLiteral("FirstRun")).has_value());
}

void tst_Platform::settingsKeepValuesWithCommas()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Velmora.ini"));
    {
        SettingsStore s(ini);
        // A value holding a comma is saved through the store and must come back whole, not split
        // at the comma.
        s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("UserStatus"),
                      QStringLiteral("Busy,At lunch"));
    }
    QFile raw(ini);
    QVERIFY(raw.open(QIODevice::Append));
    // This section is written by hand with bare commas and no quoting, so it shows that reading
    // also keeps such a value as one string.
    raw.write("\n[List]\nHand=a,b,c\n");
    raw.close();
    SettingsStore s(ini);
    QCOMPARE(s.GetSetting(QStringLiteral("Settings"), QStringLiteral("UserStatus")),
             QStringLiteral("Busy,At lunch"));
    QCOMPARE(s.GetSetting(QStringLiteral("List"), QStringLiteral("Hand")), QStringLiteral("a,b,c"));
}

void tst_Platform::endpointListSkipsUnreadableEntries()
{
    // "nonsense" cannot be read as an address and the empty entry between the two commas gives
    // nothing, so both drop out and the two addresses keep their order.
    const QList<QHostAddress> list =
        NetworkEndpoints::parseAddressList(QStringLiteral("127.0.0.2, nonsense,,127.0.0.3"));
    QCOMPARE(list, (QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.2")),
                                        QHostAddress(QStringLiteral("127.0.0.3"))}));
}

void tst_Platform::twipsGoToTheNearestPixel_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    // One pixel is 15 twips, as the FromPixels check shows: 7/15 is about 0.47 and rounds to 0,
    // and 8/15 is about 0.53 and rounds to 1.
    QTest::newRow("nothing") << 0 << 0;
    QTest::newRow("under half") << 7 << 0;
    QTest::newRow("over half") << 8 << 1;
    QTest::newRow("one") << 15 << 1;
    // -8/15 is about -0.53 and rounds to -1, so rounding goes to the nearest pixel rather than
    // toward zero.
    QTest::newRow("left of the grid") << -8 << -1;
    // Design sizes: the chat window 6250 x 4500, the group window and the
    // instant message 5000; a 7000-twip window must not come out 6990.
    QTest::newRow("chat width") << 6250 << 417;
    QTest::newRow("chat height") << 4500 << 300;
    QTest::newRow("group side") << 5000 << 333;
    // 7000/15 is 466.67, so rounding to the nearest gives 467; dropping the fraction would give
    // 466, which is 6990 twips back.
    QTest::newRow("7000") << 7000 << 467;
}

void tst_Platform::twipsGoToTheNearestPixel()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QCOMPARE(Twips::ToPixels(twips), pixels);
    // Positions follow the same rule as sizes, and pixels go back exactly.
    QCOMPARE(Twips::ToPixels(QPoint(twips, -twips)), QPoint(pixels, -pixels));
    QCOMPARE(Twips::ToPixels(QRect(twips, 0, twips, twips)), QRect(pixels, 0, pixels, pixels));
    // FromPixels multiplies by 15 with no rounding, so a pixel count maps back to an exact
    // multiple of 15 twips.
    QCOMPARE(Twips::FromPixels(QPoint(pixels, 1)), QPoint(pixels * 15, 15));
}

void tst_Platform::conversationWindowsOpenAtTheirDesignSizes()
{
    // Nothing saved yet: the chat window's client is its design size, 6250 x
    // 4500 twips, and the group window's frame (a 5-pixel edge around the
    // client) its 5000 x 5000, each to the nearest pixel, and the windows lay
    // out there rather than growing by a pixel.
    ChatTestCopy a(2, "alice", "Alice");
    // Only a started instance can host the login and the windows below.
    QVERIFY(a.started);
    BobPeer bob;
    QVERIFY(bob.logIn(a));
    // The window is then looked up under the user@pc key in upper case, BOB@PC1.
    WindowRegistry::OpenChatWindow(a.ctx(), QStringLiteral("BOB"), QStringLiteral("PC1"), bob.ip());
    frmChat *chat = a.window(QStringLiteral("BOB@PC1"));
    QVERIFY(chat);
    chat->show();
    // The size is checked only after the window is exposed, once any layout on show has run.
    QVERIFY(QTest::qWaitForWindowExposed(chat));
    QCOMPARE(chat->size(), QSize(417, 300));
    // The send button lying inside the window shows that the layout fits at the design size.
    QVERIFY(chat->rect().contains(chat->cmdSend->geometry()));

    auto group = std::make_unique<frmGroupChat>(a.ctx());
    group->show();
    QVERIFY(QTest::qWaitForWindowExposed(group.get()));
    // The 333-pixel frame less the 5-pixel edge noted above gives 328 on each side.
    QCOMPARE(group->size(), QSize(333 - 5, 333 - 5));
    QVERIFY(group->rect().contains(group->cmdSend->geometry()));
    group->close();
    chat->close();
}

void tst_Platform::safeNamesStayInsideTheirFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    // A user key with @ and - is accepted; every other row is refused, and childPath under /data
    // must then come back empty.
    QTest::newRow("user key") << QStringLiteral("JOHN@PC-07") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    QTest::newRow("slash") << QStringLiteral("../etc") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
    QTest::newRow("control") << QStringLiteral("a\nb") << false;
    // 300 characters is too long, though the exact limit is not tested here.
    QTest::newRow("too long") << QString(300, QLatin1Char('a')) << false;
}

void tst_Platform::safeNamesStayInsideTheirFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(SafeName::isSafe(name), safe);
    QCOMPARE(SafeName::childPath(QStringLiteral("/data"), name).isEmpty(), !safe);
}

void tst_Platform::receiptTimesCannotBeMisread_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("time");     // a sealed message's receipt
    QTest::addColumn<QString>("dateTime"); // an offline message's receipt
    // Both times have 5 minutes and 7 seconds, so the leading zeros of minutes and seconds are
    // checked.
    const QDateTime may12(QDate(2026, 5, 12), QTime(21, 5, 7));
    const QDateTime dec25(QDate(2026, 12, 25), QTime(9, 5, 7));
    // 12 May would read as 5 December day first: the month is a word.
    QTest::newRow("en_US") << "en_US" << 1252 << may12 << "9:05:07 PM"
                           << "May 12, 2026 9:05:07 PM";
    // The day here, 25, cannot be taken for a month, so the short numeric form is kept.
    QTest::newRow("en_US, no doubt") << "en_US" << 1252 << dec25 << "9:05:07 AM"
                                     << "12/25/26 9:05:07 AM";
    QTest::newRow("en_GB") << "en_GB" << 1252 << may12 << "21:05:07"
                           << "12 May 2026 21:05:07";
    // Letters the code page lacks: digits; the year first is read alike everywhere.
    QTest::newRow("ja_JP") << "ja_JP" << 1252 << may12 << "21:05:07"
                           << "2026/05/12 21:05:07";
    // This region also falls back to year first, here with dashes.
    QTest::newRow("ar_SA") << "ar_SA" << 1252 << may12 << "21:05:07"
                           << "2026-05-12 21:05:07";
    // With code page 1251 the region's own month word is expected rather than digits.
    QTest::newRow("ru_RU in 1251") << "ru_RU" << 1251 << may12 << "21:05:07"
                                   << QStringLiteral("12 \u043c\u0430\u044f 2026 \u0433. 21:05:07");
}

void tst_Platform::receiptTimesCannotBeMisread()
{
    QFETCH(QString, region);
    QFETCH(int, codePage);
    QFETCH(QDateTime, when);
    QFETCH(QString, time);
    QFETCH(QString, dateTime);
    const CodePage &page = *CodePage::find(codePage);
    // Time takes only the time of day and DateTime takes the whole value; both depend on the
    // locale and the code page.
    QCOMPARE(ReceiptTime::Time(when.time(), QLocale(region), page), time);
    QCOMPARE(ReceiptTime::DateTime(when, QLocale(region), page), dateTime);
}

void tst_Platform::timesOfDayReadRightInEveryRegion_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("expected");
    // The time zone and what framed it go; an unknown day period is AM/PM;
    // seconds of one digit are still seconds.
    QTest::newRow("zh_TW") << "zh_TW" << QStringLiteral("\u4e0b\u53482:16:09");
    QTest::newRow("zh_HK") << "zh_HK" << QStringLiteral("\u4e0b\u53482:16:09");
    QTest::newRow("es_ES") << "es_ES"
                           << "14:16:09";
    QTest::newRow("nds_DE") << "nds_DE"
                            << "Klock 14.16:09";
    QTest::newRow("be_BY") << "be_BY"
                           << "14:16:09";
    QTest::newRow("sq_AL") << "sq_AL"
                           << "2:16:09 E PASDITES";
    QTest::newRow("ko_KR") << "ko_KR" << QStringLiteral("\uc624\ud6c4 2\uc2dc 16\ubd84 9\ucd08");
    QTest::newRow("bg_BG") << "bg_BG" << QStringLiteral("14:16:09 \u0447.");
    // en_US keeps the 12-hour clock, with PM after the seconds.
    QTest::newRow("en_US") << "en_US"
                           << "2:16:09 PM";
}

void tst_Platform::timesOfDayReadRightInEveryRegion()
{
    QFETCH(QString, region);
    QFETCH(QString, expected);
    // 14:16:09 is used for every row, so a 14 in the result shows a 24-hour region, and
    // single-digit seconds must show as 09.
    QCOMPARE(ReceiptTime::TimeOfDay(QTime(14, 16, 9), QLocale(region)), expected);
}

namespace {

// The texts a time format writes as they stand: what is quoted in it.
QStringList quotedTexts(const QString &format)
{
    QStringList out;
    // Odd indexes lie between quotes: "HH 'Uhr' mm" splits into "HH ", "Uhr" and " mm" and keeps
    // only "Uhr".
    const QStringList parts = format.split(QLatin1Char('\''));
    for (qsizetype i = 1; i < parts.size(); i += 2)
        out << parts[i];
    return out;
}

} // namespace

// Over every region Qt knows: the seconds show, no bracket or stray comma is
// left of the time zone, and no Latin letter stands that is not the
// region's AM/PM or a word its own time form writes.
void tst_Platform::timesOfDayOfEveryRegionAreClean()
{
    QStringList wrong;
    const QList<QLocale> all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // A count over 500 makes sure the loop really covers a full set of locales.
    QVERIFY(all.size() > 500);
    // Latin letters, ASCII round and square brackets, and full-width round brackets count as
    // stray.
    const QRegularExpression stray(QStringLiteral("[A-Za-z()\\[\\]\uff08\uff09]"));
    for (const QLocale &locale : all) {
        const QString text = ReceiptTime::TimeOfDay(QTime(14, 16, 9), locale);
        // Words the region may write are cut from a copy, and the stray check looks only at what
        // is left, while the other checks use the full text.
        QString rest = text;
        QStringList words = quotedTexts(locale.timeFormat(QLocale::LongFormat)) +
                            QStringList{locale.amText(), locale.pmText()};
        // The longest first: "a" is a word of its own and a letter of "kaj".
        std::sort(words.begin(), words.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const QString &word : words)
            rest.remove(word, Qt::CaseInsensitive);
        // If the seconds were dropped, 14:16:09 and 14:16:08 would give the same text.
        const bool secondsShow = text != ReceiptTime::TimeOfDay(QTime(14, 16, 8), locale);
        // A region is wrong if its seconds vanish, a stray character remains, blank space wraps
        // the text, or a comma ends it; every wrong region is named in one failure message.
        if (!secondsShow || rest.contains(stray) || text != text.trimmed() ||
            text.endsWith(QLatin1Char(',')))
            wrong << locale.name() + QStringLiteral(": \"") + text + QLatin1Char('"');
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

namespace {

// True while the process has the file at path mapped.
bool isMapped(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // Searches the process's mapping list for the encoded path; a failed open counts as not
    // mapped.
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(path));
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, which the write check below would catch as zero
    // bytes written.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The add-in library is freed once its entry point has ended, so a library
// replaced on disk, or copied over the old one in place, is what the next
// tick of the option runs (and the old one is not changed under the program).
void tst_Platform::addinLibraryIsLoadedAfreshForEachRegistration()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velmora.dll"));
    // One registrar serves all three registrations, so any state it keeps between calls is part of
    // what is tested.
    LibraryRegistrar registrar;
    // "<what ran> <still mapped>" after one registration.
    const auto registers = [&] {
        // Clearing the variable first means any value after the call can only come from this run
        // of the add-in's entry point.
        qunsetenv("VELMORA_TEST_ADDIN");
        const bool ended = modStartApi::RegisterDll(registrar, path);
        // A failed registration reads "failed", and a library still mapped adds " mapped", so each
        // expected result also proves the library was freed.
        return QString::fromLatin1(ended ? qgetenv("VELMORA_TEST_ADDIN") : "failed") +
               (isMapped(path) ? QStringLiteral(" mapped") : QString());
    };
    QVERIFY(QFile::copy(QStringLiteral(TEST_ADDIN_FIRST), path));
    QCOMPARE(registers(), QStringLiteral("first"));
    // A new file under the name.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::copy(QStringLiteral(TEST_ADDIN_SECOND), path));
    QCOMPARE(registers(), QStringLiteral("second"));
    // The same file, its bytes written over.
    QFile inPlace(path);
    // Truncating and rewriting keeps the same file but puts the first library's bytes in it, so
    // the next run must report first again.
    QVERIFY(inPlace.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QVERIFY(inPlace.write(bytesOf(QStringLiteral(TEST_ADDIN_FIRST))) > 0);
    inPlace.close();
    QCOMPARE(registers(), QStringLiteral("first"));
}

// Passes the class to the test macro from the included registry header; the moc include after it
// supplies meta-object code for the Q_OBJECT class declared in this source file.
VELMORA_TEST(tst_Platform)
#include "tst_Platform.moc"
