#include "platform/DataFile.h"
#include "platform/FileLock.h"
#include "platform/SettingsStore.h"
#include "platform/UserFile.h"
#include "platform/richtext/RtfFileAppender.h"
#include "support/FullDisk.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace userfile {

class tst_UserFile : public QObject
{
    Q_OBJECT
private slots:
    void replacesTheWholeFileWithItsPermissions();
    void fullDiskLeavesTheOldFileAsItWas_data();
    void fullDiskLeavesTheOldFileAsItWas();
    void aSetIsWrittenFileByFile();
    void aLinkIsWrittenThrough_data();
    void aLinkIsWrittenThrough();
    void leftoversOfACrashGoAndWritesUnderWayStay();
    void writesLandWhileAStartLooksForLeftovers();
    void aLockHoldsUntilTheWriterIsDone();
};

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

mode_t modeOf(const QString &path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

bool appendParagraph(const QString &path, const QString &text, const QColor &color = Qt::black,
                     QString *error = nullptr)
{
    QTextDocument doc;
    QTextCharFormat format;
    format.setForeground(color);
    QTextCursor(&doc).insertText(text, format);
    return RtfFileAppender::append(path, doc, error);
}

// Puts a file in place while there is room, and later tries to write it
// again; the second step says whether that write claimed success.
struct Writer
{
    std::function<bool(const QString &path)> prepare;
    std::function<bool(const QString &path, QString *error)> write;
};

void tst_UserFile::replacesTheWholeFileWithItsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VL001.dat"));
    QVERIFY(UserFile::Write(path, "a longer first version of the file"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    QString error;
    QVERIFY(UserFile::Write(path, "short", &error));
    QCOMPARE(contentOf(path), QByteArray("short"));
    QCOMPARE(modeOf(path), mode_t(0640));
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QVERIFY(UserFile::Write(path, "private", nullptr, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(modeOf(path), mode_t(0600));
    QCOMPARE(namesIn(dir.path()), QStringList{"VL001.dat"});

    // A name that cannot be written says why and leaves nothing behind.
    const QString inMissing = dir.filePath(QStringLiteral("no/such/folder/file"));
    QVERIFY(!UserFile::Write(inMissing, "x", &error));
    QVERIFY2(error.contains(QStringLiteral("No such file")), qPrintable(error));
    QCOMPARE(namesIn(dir.path()), QStringList{"VL001.dat"});
}

void tst_UserFile::fullDiskLeavesTheOldFileAsItWas_data()
{
    QTest::addColumn<Writer>("writer");
    // Under the 16 KB that a buffered writer keeps until its final flush.
    QTest::newRow("a small file") << Writer{
        [](const QString &p) { return UserFile::Write(p, "old list"); },
        [](const QString &p, QString *e) {
            return UserFile::Write(p, "new list", e);
        }};
    QTest::newRow("a file larger than the disk")
        << Writer{[](const QString &p) { return UserFile::Write(p, "old list"); },
                  [](const QString &p, QString *e) {
                      return UserFile::Write(p, QByteArray(512 * 1024, 'y'), e);
                  }};
    QTest::newRow("a data file") << Writer{
        [](const QString &p) { return DataFile::WriteText(p, QStringLiteral("ANN@PC1\t0\tAnn")); },
        [](const QString &p, QString *e) {
            return DataFile::WriteText(p, QStringLiteral("BOB@PC2\t0\tBob"), e);
        }};
    QTest::newRow("the settings") << Writer{
        [](const QString &p) {
            return SettingsStore(p).SaveSetting(QStringLiteral("Settings"),
                                                QStringLiteral("FirstRun"), QStringLiteral("Ok"));
        },
        [](const QString &p, QString *e) {
            SettingsStore store(p);
            const bool saved = store.SaveSetting(QStringLiteral("Options"),
                                                 QStringLiteral("DispName"), QStringLiteral("Ann"));
            *e = store.writeError();
            return saved;
        }};
    // The same colours: the paragraph goes in place after the document. It is
    // larger than a page, which the file may still have room in.
    QTest::newRow("a day log, appended in place")
        << Writer{[](const QString &p) { return appendParagraph(p, QStringLiteral("first")); },
                  [](const QString &p, QString *e) {
                      return appendParagraph(p, QString(10000, QLatin1Char('z')), Qt::black, e);
                  }};
    // A new colour: the whole document is written anew.
    QTest::newRow("a day log, written anew")
        << Writer{[](const QString &p) { return appendParagraph(p, QStringLiteral("first")); },
                  [](const QString &p, QString *e) {
                      return appendParagraph(p, QStringLiteral("second"), Qt::red, e);
                  }};
}

void tst_UserFile::fullDiskLeavesTheOldFileAsItWas()
{
    QFETCH(Writer, writer);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    const FullDisk::Outcome outcome = FullDisk::Run(folder, 256 * 1024, [&]() -> QString {
        const QString path = folder + QStringLiteral("/user.file");
        if (!writer.prepare(path))
            return QStringLiteral("the first version could not be written");
        const QByteArray before = contentOf(path);
        if (!FullDisk::Fill(folder))
            return QStringLiteral("the disk did not fill");
        QString error;
        if (writer.write(path, &error))
            return QStringLiteral("a write to a full disk claimed success");
        if (!error.contains(QStringLiteral("No space left")))
            return QStringLiteral("the error does not say why: ") + error;
        if (contentOf(path) != before)
            return QStringLiteral("the old file changed: ") + QString::fromLatin1(contentOf(path));
        const QStringList left = namesIn(folder);
        if (left != QStringList({"filler", "user.file"}))
            return QStringLiteral("files left behind: ") + left.join(QLatin1Char(' '));
        return {};
    });
    if (!outcome.refused.isEmpty())
        QSKIP(qPrintable(outcome.refused));
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
}

// Files written together: each whole or not at all, each on its own.
void tst_UserFile::aSetIsWrittenFileByFile()
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("ANN@PC1"));
    const QString seen = dir.filePath(QStringLiteral("ANN@PC1.seen"));
    QVERIFY(UserFile::Write(list, "old list"));
    QVERIFY(QFile::setPermissions(list, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QList<UserFile::Planned> files{{list, "new list", {}}, {seen, "seen", {}}};
    QVERIFY(UserFile::WriteAll(files));
    QCOMPARE(contentOf(list), QByteArray("new list"));
    QCOMPARE(modeOf(list), mode_t(0640));
    QCOMPARE(contentOf(seen), QByteArray("seen"));
    QVERIFY(files.at(0).error.isEmpty() && files.at(1).error.isEmpty());

    const QString lost = dir.filePath(QStringLiteral("no/such/folder/file"));
    files = {{lost, "x", {}}, {seen, "seen again", {}}};
    QVERIFY(!UserFile::WriteAll(files));
    QVERIFY2(files.at(0).error.contains(QStringLiteral("No such file")),
             qPrintable(files.at(0).error));
    QCOMPARE(contentOf(seen), QByteArray("seen again"));
    QCOMPARE(namesIn(dir.path()), (QStringList{"ANN@PC1", "ANN@PC1.seen"}));

    // The one that does not fit keeps its old bytes; the one that does is written.
    const QString folder = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    const FullDisk::Outcome outcome = FullDisk::Run(folder, 256 * 1024, [&]() -> QString {
        const QString big = folder + QStringLiteral("/user.file");
        const QString small = folder + QStringLiteral("/user.file.seen");
        if (!UserFile::Write(big, "old list") || !UserFile::Write(small, "old seen"))
            return QStringLiteral("the first versions could not be written");
        if (!FullDisk::Fill(folder, 64 * 1024))
            return QStringLiteral("the disk did not fill");
        QList<UserFile::Planned> set{{big, QByteArray(512 * 1024, 'y'), {}},
                                     {small, "new seen", {}}};
        if (UserFile::WriteAll(set))
            return QStringLiteral("a write to a full disk claimed success");
        if (!set.at(0).error.contains(QStringLiteral("No space left")))
            return QStringLiteral("the error does not say why: ") + set.at(0).error;
        if (contentOf(big) != "old list" || contentOf(small) != "new seen")
            return QStringLiteral("the files hold: ") +
                   QString::fromLatin1(contentOf(big).left(9)) + QStringLiteral(", ") +
                   QString::fromLatin1(contentOf(small));
        const QStringList left = namesIn(folder);
        if (left != QStringList({"filler", "user.file", "user.file.seen"}))
            return QStringLiteral("files left behind: ") + left.join(QLatin1Char(' '));
        return {};
    });
    if (!outcome.refused.isEmpty())
        QSKIP(qPrintable(outcome.refused));
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
}

bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) ==
           0;
}

// What a link names; "" when path is no link.
QString linkText(const QString &path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n > 0 ? QFile::decodeName(QByteArray(buffer, n)) : QString();
}

// How a file of the user's is written: the bytes it must then hold (for a day
// log, a piece of text the file must contain).
struct Written
{
    std::function<bool(const QString &path, QString *error)> write;
    QByteArray holds;
};

void tst_UserFile::aLinkIsWrittenThrough_data()
{
    QTest::addColumn<Written>("how");
    QTest::addColumn<QString>("link");  // the link's target, as the link names it
    QTest::addColumn<bool>("resolves"); // the target exists
    const Written plain{[](const QString &p, QString *e) { return UserFile::Write(p, "new", e); },
                        "new"};
    const Written settings{[](const QString &p, QString *e) {
                               SettingsStore store(p);
                               const bool saved = store.SaveSetting(QStringLiteral("Options"),
                                                                    QStringLiteral("DispName"),
                                                                    QStringLiteral("Ann"));
                               *e = store.writeError();
                               return saved;
                           },
                           "[Options]\nDispName=Ann\n"};
    const Written dayLog{[](const QString &p, QString *e) {
                             return appendParagraph(p, QStringLiteral("second"), Qt::red, e);
                         },
                         "second"};
    QTest::newRow("file, absolute link") << plain << "ABS" << true;
    QTest::newRow("file, relative link to a link") << plain << "chain" << true;
    QTest::newRow("file, link to nothing") << plain << "../real/none" << false;
    QTest::newRow("settings") << settings << "../real/target" << true;
    QTest::newRow("settings, link to nothing") << settings << "../real/none" << false;
    QTest::newRow("day log written anew") << dayLog << "../real/target" << true;
    QTest::newRow("day log, link to nothing") << dayLog << "../real/none" << false;
}

// Settings and logs kept elsewhere (a dotfiles folder, another disk) through
// a link: the write lands at the link's target and the link stays a link; a
// link that leads nowhere is refused, and nothing is made where it points.
void tst_UserFile::aLinkIsWrittenThrough()
{
    QFETCH(Written, how);
    QFETCH(QString, link);
    QFETCH(bool, resolves);
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real"));
    const QString here = dir.filePath(QStringLiteral("here"));
    QVERIFY(QDir().mkpath(real) && QDir().mkpath(here));
    const QString target = real + QStringLiteral("/target");
    // What the file held before: a document where a day log is written.
    QVERIFY(how.holds == "second" ? appendParagraph(target, QStringLiteral("first"))
                                  : UserFile::Write(target, "old"));
    const QByteArray before = contentOf(target);
    if (link == QLatin1String("ABS"))
        link = target;
    if (link == QLatin1String("chain")) {
        QVERIFY(makeLink(QStringLiteral("../real/target"), here + QStringLiteral("/middle")));
        link = QStringLiteral("middle");
    }
    const QString path = here + QStringLiteral("/file");
    QVERIFY(makeLink(link, path));

    QString error;
    QCOMPARE(how.write(path, &error), resolves);
    QCOMPARE(linkText(path), link);
    if (resolves) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A day log is a document that must hold the new text; other files are their bytes.
        QVERIFY2(how.holds == "second" ? contentOf(target).contains(how.holds)
                                       : contentOf(target) == how.holds,
                 contentOf(target).constData());
    } else {
        QVERIFY2(error.contains(QStringLiteral("does not exist")), qPrintable(error));
        QCOMPARE(contentOf(target), before);
    }
    // Nothing made where the dangling link points, and no new file left anywhere.
    QCOMPARE(namesIn(real), QStringList{"target"});
    QCOMPARE(namesIn(here).size(), link == QLatin1String("middle") ? 2 : 1);
}

// What a crash during a write leaves is the hidden new file beside the
// target. The start removes those of a copy that no longer writes; one that
// another copy on the same home is writing at that moment stays, and that
// copy's write lands. Names that only look alike, and visible files, stay.
void tst_UserFile::leftoversOfACrashGoAndWritesUnderWayStay()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QStringList kept{".LOG@20260315.rtf.toolong7", ".notes.txt.backup", "LOG@20260315.rtf",
                           ".directory"};
    for (const QString &name :
         kept + QStringList{".LOG@20260315.rtf.Ab12Cd", ".LOG@20260316.rtf.XYZ789"})
        QVERIFY(UserFile::Write(folder + '/' + name, "left"));
    UserFile underWay(folder + QStringLiteral("/LOG@20260317.rtf"));
    QVERIFY(underWay.open());
    QVERIFY(underWay.write("being written"));

    QCOMPARE(UserFile::RemoveLeftovers(folder, {QStringLiteral("LOG@*.rtf")}), 2);
    QStringList expected = kept;
    expected << namesIn(folder).filter(QStringLiteral(".LOG@20260317.rtf."));
    QCOMPARE(expected.size(), kept.size() + 1);
    expected.sort();
    QCOMPARE(namesIn(folder), expected);

    QVERIFY2(underWay.commit(), qPrintable(underWay.errorString()));
    QCOMPARE(contentOf(folder + QStringLiteral("/LOG@20260317.rtf")), QByteArray("being written"));
    QCOMPARE(UserFile::RemoveLeftovers(folder, {QStringLiteral("LOG@*.rtf")}), 0);
}

// A start looks for leftovers while this copy's file writers already write
// (the settings of its own start): a file it sees just made, before its
// writer locked it, is no leftover, and every write lands.
void tst_UserFile::writesLandWhileAStartLooksForLeftovers()
{
    // Thousands of writes, each synced: in memory where the machine has it.
    QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                          ? QStringLiteral("/dev/shm/VelmoraTests-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/VelmoraTests-XXXXXX"));
    const QString folder = dir.path();
    const QString path = folder + QStringLiteral("/Velmora.ini");
    std::atomic<bool> done{false};
    std::atomic<int> looks{0};
    std::thread looker([&] {
        while (!done) {
            UserFile::RemoveLeftovers(folder, {QStringLiteral("Velmora.ini")});
            ++looks;
        }
    });
    QStringList failures;
    constexpr int kWrites = 20000;
    for (int n = 0; n < kWrites; ++n) {
        UserFile file(path);
        if (!file.open() || !file.write(QByteArray::number(n)) || !file.commit())
            failures << file.errorString();
    }
    done = true;
    looker.join();
    QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 writes failed (%3 looks): %4")
                                                .arg(failures.size())
                                                .arg(kWrites)
                                                .arg(looks.load())
                                                .arg(failures.value(0))));
    QCOMPARE(contentOf(path), QByteArray::number(kWrites - 1));
}

// Two copies on one home: while one holds a file to write it anew, the
// other waits, and gets the file that then has the name, never the old one
// (whose name has gone) nor the new one while its writer is not done.
void tst_UserFile::aLockHoldsUntilTheWriterIsDone()
{
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velmora.ini"));
    QVERIFY(UserFile::Write(path, "old"));
    FileLock writer(path);
    QVERIFY(writer.lock());
    FileLock other(path);
    QVERIFY(!other.lock(100ms));
    QVERIFY(other.busy());
    {
        UserFile replaced(path);
        QVERIFY(replaced.open() && replaced.write("new") && replaced.commit());
        QVERIFY(!other.lock(100ms));
    }
    writer.unlock();
    QVERIFY2(other.lock(100ms), qPrintable(other.errorString()));
    QByteArray held(8, '\0');
    QCOMPARE(::pread(other.handle(), held.data(), size_t(held.size()), 0), ssize_t(3));
    QCOMPARE(held.left(3), QByteArray("new"));

    // A file not there yet is made, empty, to be locked.
    const QString fresh = dir.filePath(QStringLiteral("VL004.dat"));
    FileLock made(fresh);
    QVERIFY(made.lock());
    QCOMPARE(QFileInfo(fresh).size(), 0);
}

VELMORA_TEST(tst_UserFile)
} // namespace userfile

#include "tst_UserFile.moc"
