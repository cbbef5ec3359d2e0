#include "core/DataFolderListing.h"

#include "support/ScaleCost.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

// The remembered names of the data folder's folders must never hide a folder
// that is there now, however soon after a look-up it was made.
class tst_DataFolderListing : public QObject
{
    Q_OBJECT
private slots:
    void findsAsTheFolderIsNow();
    void folderMadeRightAfterALookUpIsFound();
    void changeToALongUnchangedFolderIsSeen();
    void aLogInCostsTheSameAtAnyNumberOfFolders_data();
    void aLogInCostsTheSameAtAnyNumberOfFolders();
};

namespace {

// Dates the folder's last change back, as if nothing had changed in it for a while.
void ageFolder(const QString &path)
{
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

} // namespace

void tst_DataFolderListing::findsAsTheFolderIsNow()
{
    QTemporaryDir root;
    QDir data(root.path());
    for (const char *name : {"ann@PC1", "BOB@PC2", "bob@pc2", "Bob@Pc2"})
        QVERIFY(data.mkdir(QString::fromLatin1(name)));
    QFile plain(data.filePath(QStringLiteral("CARL@PC3")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    ageFolder(root.path());

    DataFolderListing listing;
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(listing.find(root.path(), QStringLiteral("ANN@PC1")), QStringLiteral("ann@PC1"));
        // The name itself first, else the first in name order.
        QCOMPARE(listing.find(root.path(), QStringLiteral("bob@pc2")), QStringLiteral("bob@pc2"));
        QCOMPARE(listing.find(root.path(), QStringLiteral("BOB@pc2")), QStringLiteral("BOB@PC2"));
        // A file is no folder.
        QCOMPARE(listing.find(root.path(), QStringLiteral("CARL@PC3")), QString());
        QCOMPARE(listing.find(root.path(), QStringLiteral("DORA@PC4")), QString());
    }
    QCOMPARE(listing.find(root.path() + QStringLiteral("/missing"), QStringLiteral("ann@PC1")),
             QString());
}

void tst_DataFolderListing::folderMadeRightAfterALookUpIsFound()
{
    QTemporaryDir root;
    DataFolderListing listing;
    // Many look-ups and changes within one tick of the file system's clock.
    for (int i = 0; i < 50; ++i) {
        const QString name = QStringLiteral("USER%1@PC").arg(i);
        QCOMPARE(listing.find(root.path(), name), QString());
        QVERIFY(QDir(root.path()).mkdir(name.toLower()));
        QCOMPARE(listing.find(root.path(), name), name.toLower());
    }
}

void tst_DataFolderListing::changeToALongUnchangedFolderIsSeen()
{
    QTemporaryDir root;
    QDir data(root.path());
    QVERIFY(data.mkdir(QStringLiteral("ANN@PC1")));
    ageFolder(root.path());
    DataFolderListing listing;
    QCOMPARE(listing.find(root.path(), QStringLiteral("BOB@PC2")), QString());

    QVERIFY(data.mkdir(QStringLiteral("bob@pc2")));
    QCOMPARE(listing.find(root.path(), QStringLiteral("BOB@PC2")), QStringLiteral("bob@pc2"));
    QVERIFY(data.rmdir(QStringLiteral("ANN@PC1")));
    QCOMPARE(listing.find(root.path(), QStringLiteral("ANN@PC1")), QString());
}

void tst_DataFolderListing::aLogInCostsTheSameAtAnyNumberOfFolders_data()
{
    ScaleCost::addSizeRows("folders");
}

// Each user who comes on line asks for his folder: once the names are read,
// that is a look at the folder's time and a look-up, however many there are.
void tst_DataFolderListing::aLogInCostsTheSameAtAnyNumberOfFolders()
{
    QFETCH(int, folders);
    const auto made = [](QTemporaryDir &root, int n) {
        QDir data(root.path());
        for (int i = 0; i < n; ++i)
            data.mkdir(QStringLiteral("USER%1@PC%1").arg(i));
        ageFolder(root.path());
    };
    QTemporaryDir atSizeRoot;
    QTemporaryDir at100Root;
    made(atSizeRoot, folders);
    made(at100Root, 100);
    DataFolderListing atSize;
    DataFolderListing at100;
    QCOMPARE(atSize.find(atSizeRoot.path(), QStringLiteral("user%1@pc%1").arg(folders - 1)),
             QStringLiteral("USER%1@PC%1").arg(folders - 1));
    QCOMPARE(at100.find(at100Root.path(), QStringLiteral("USER0@PC0")),
             QStringLiteral("USER0@PC0"));
    int missed = 0;
    const auto logIn = [&missed](DataFolderListing &listing, const QString &folder, int count,
                                 int i) {
        const int n = i % 100;
        const QString expected = n < count ? QStringLiteral("USER%1@PC%1").arg(n) : QString();
        if (listing.find(folder, QStringLiteral("user%1@pc%1").arg(n)) != expected ||
            !listing.find(folder, QStringLiteral("GUEST%1@PC").arg(i)).isEmpty())
            ++missed;
    };
    const double costAtSize =
        ScaleCost::nsPerEvent(1000, [&](int i) { logIn(atSize, atSizeRoot.path(), folders, i); });
    const double costAt100 =
        ScaleCost::nsPerEvent(1000, [&](int i) { logIn(at100, at100Root.path(), 100, i); });
    QCOMPARE(missed, 0);
    QVERIFY2(ScaleCost::flat(costAtSize, costAt100),
             ScaleCost::told(costAtSize, costAt100, folders));
}

VELMORA_TEST(tst_DataFolderListing)
#include "tst_DataFolderListing.moc"
