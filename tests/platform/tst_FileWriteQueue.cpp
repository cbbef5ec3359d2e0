#include "platform/FileWriteQueue.h"
#include "platform/UnwrittenFile.h"
#include "platform/richtext/RtfFileAppender.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "support/LockHolder.h"
#include "support/TestRegistry.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <thread>

namespace filewritequeue {

// Files another program holds locked: the caller never waits, nothing handed
// over is lost, each file's writes land in the order they came, and an exit
// keeps what is still held for the next start. And a large day log of
// another program's is appended to from its end.
class tst_FileWriteQueue : public QObject
{
    Q_OBJECT
private slots:
    void heldFileKeepsNeitherTheCallerNorTheWrites_data();
    void heldFileKeepsNeitherTheCallerNorTheWrites();
    void exitKeepsWhatIsHeldAndTheNextStartWritesItFirst();
    void largeForeignLogIsReadOnlyNearItsEnd_data();
    void largeForeignLogIsReadOnlyNearItsEnd();
};

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray entry(const QString &text)
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(text);
    return RtfWriter::write(doc);
}

// The text of an RTF file, one paragraph a line.
QString textOf(const QString &path)
{
    const QByteArray bytes = contentOf(path);
    QTextDocument doc;
    RtfLimits limits;
    limits.maxInputBytes = bytes.size();
    RtfReader::read(doc, bytes, limits);
    return doc.toPlainText();
}

// Bytes this process has read through system calls, all threads together.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

enum class Way { Append, Made, Replace };

// Entries made on the writer's thread, each with the file it goes to; where
// it was made goes to madeOn.
FileWriteQueue::Make made(const QString &path, const QStringList &texts,
                          std::thread::id *madeOn = nullptr)
{
    return [path, texts, madeOn] {
        if (madeOn)
            *madeOn = std::this_thread::get_id();
        QList<UserFile::Planned> entries;
        for (const QString &text : texts)
            entries.append({path, entry(text), {}});
        return entries;
    };
}

void tst_FileWriteQueue::heldFileKeepsNeitherTheCallerNorTheWrites_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("day log") << Way::Append;
    QTest::newRow("day log, entries made by the writer") << Way::Made;
    QTest::newRow("reminders file") << Way::Replace;
}

void tst_FileWriteQueue::heldFileKeepsNeitherTheCallerNorTheWrites()
{
    QFETCH(Way, way);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    const QString other = dir.filePath(QStringLiteral("VL001.dat"));
    LockHolder holder(path);
    QVERIFY(holder.held());

    FileWriteQueue queue;
    QStringList failures;
    const auto failed = [&](const QString &e) {
        failures << e;
    };
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QElapsedTimer took;
    took.start();
    std::thread::id madeOn = std::this_thread::get_id();
    for (int i = 1; i <= 3; ++i) {
        const QString text = QStringLiteral("entry %1").arg(i);
        if (way == Way::Append)
            queue.append(path, entry(text), failed);
        else if (way == Way::Made)
            queue.append(path, made(path, {text}, &madeOn), failed);
        else
            queue.replace(path, QByteArray("version ") + QByteArray::number(i), failed);
    }
    // A file nobody holds does not wait behind the held one.
    queue.replace(other, "filters", failed);
    QVERIFY2(took.elapsed() < 100, qPrintable(QString::number(took.elapsed())));
    QTRY_COMPARE(contentOf(other), QByteArray("filters"));
    // The window's own timer keeps its pace while the file stays held.
    const int before = ticks;
    QTRY_VERIFY(ticks >= before + 10);
    QVERIFY(contentOf(path).isEmpty());
    QVERIFY(!queue.idle());

    holder.release();
    if (way != Way::Replace)
        QTRY_COMPARE_WITH_TIMEOUT(textOf(path), QStringLiteral("entry 1\nentry 2\nentry 3"), 5000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(path), QByteArray("version 3"), 5000);
    QTRY_VERIFY(queue.idle());
    QCOMPARE(failures, QStringList());
    QCOMPARE(madeOn == std::this_thread::get_id(), way != Way::Made);
}

void tst_FileWriteQueue::exitKeepsWhatIsHeldAndTheNextStartWritesItFirst()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    const QString reminders = dir.filePath(QStringLiteral("VL004.dat"));
    LockHolder logHolder(log);
    LockHolder remindersHolder(reminders);
    QVERIFY(logHolder.held());
    QVERIFY(remindersHolder.held());
    {
        FileWriteQueue queue;
        queue.append(log, entry(QStringLiteral("first")));
        // Entries still to be made are made by the exit, and kept in order.
        queue.append(log, made(log, {QStringLiteral("second"), QStringLiteral("more")}));
        queue.replace(reminders, "reminder rows", {},
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QElapsedTimer took;
        took.start();
        QCOMPARE(queue.finish(std::chrono::milliseconds(300)), QStringList());
        QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
    }
    QVERIFY(contentOf(log).isEmpty());
    QVERIFY(QFile::exists(UnwrittenFile::PathFor(log)));
    QVERIFY(QFile::exists(UnwrittenFile::PathFor(reminders)));

    logHolder.release();
    remindersHolder.release();
    FileWriteQueue next;
    next.resume(dir.path());
    next.append(log, entry(QStringLiteral("third")));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(log), QStringLiteral("first\nsecond\nmore\nthird"), 5000);
    QTRY_COMPARE(contentOf(reminders), QByteArray("reminder rows"));
    QCOMPARE(QFile::permissions(reminders), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser);
    QTRY_VERIFY(next.idle());
    QVERIFY(!QFile::exists(UnwrittenFile::PathFor(log)));
    QVERIFY(!QFile::exists(UnwrittenFile::PathFor(reminders)));
}

void tst_FileWriteQueue::largeForeignLogIsReadOnlyNearItsEnd_data()
{
    QTest::addColumn<bool>("whole");
    QTest::newRow("no entry of ours") << true;
    QTest::newRow("no entry of ours, cut off") << false;
}

void tst_FileWriteQueue::largeForeignLogIsReadOnlyNearItsEnd()
{
    QFETCH(bool, whole);
    // Another program's document of 64 MiB, with the fonts and colours our
    // entry uses, and none of our entry markers.
    const QByteArray start = entry(QStringLiteral("the first words")).chopped(1);
    const QByteArray line = "\\pard talk of another program\\par\n";
    QByteArray day = start + line.repeated(64 * 1024 * 1024 / line.size());
    if (whole)
        day += '}';
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(day), day.size());
    f.close();
    day.clear();

    const qint64 before = bytesRead();
    QString error;
    const RtfFileAppender::Result result = RtfFileAppender::appendRtf(
        path, entry(QStringLiteral("ours")), RtfFileAppender::Options(), &error);
    const qint64 read = bytesRead() - before;
    QVERIFY2(read < 8 * 1024 * 1024, qPrintable(QString::number(read)));
    if (!whole) {
        QCOMPARE(result, RtfFileAppender::Result::Failed);
        QVERIFY(error.contains(QStringLiteral("not a complete rich-text document")));
        return;
    }
    QCOMPARE(result, RtfFileAppender::Result::Appended);
    QFile tail(path);
    QVERIFY(tail.open(QIODevice::ReadOnly));
    QVERIFY(tail.seek(tail.size() - 4096));
    const QByteArray end = tail.read(4096);
    QVERIFY(end.contains("talk of another program\\par\n\n{\\*\\velmoraappend}"));
    QVERIFY(end.contains("ours"));
}

VELMORA_TEST(tst_FileWriteQueue)
} // namespace filewritequeue

#include "tst_FileWriteQueue.moc"
