#include "platform/DataFile.h"
#include "platform/SettingsStore.h"
#include "platform/UserFile.h"
#include "platform/richtext/RtfFileAppender.h"
#include "support/FullDisk.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <sys/stat.h>

namespace userfile {

class tst_UserFile : public QObject
{
    Q_OBJECT
private slots:
    void replacesTheWholeFileWithItsPermissions();
    void fullDiskLeavesTheOldFileAsItWas_data();
    void fullDiskLeavesTheOldFileAsItWas();
    void aSetIsWrittenFileByFile();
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

VELMORA_TEST(tst_UserFile)
} // namespace userfile

#include "tst_UserFile.moc"
