#include "core/DataFolderListing.h"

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

VELMORA_TEST(tst_DataFolderListing)
#include "tst_DataFolderListing.moc"
