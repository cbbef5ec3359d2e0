#include "platform/DiskRoom.h"
#include "platform/FileLock.h"
#include "platform/FileWriteQueue.h"
#include "platform/UnwrittenFile.h"
#include "platform/richtext/RtfFileAppender.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "support/FullDisk.h"
#include "support/LockHolder.h"
#include "support/TestRegistry.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/inotify.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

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
    void keptEntriesLeaveOnlyOnceWritten();
    void keptEntriesLandOnceTheLogIsFreeWithoutARestart();
    void twoDesksEndingUnderOneHeldLogKeepBoth();
    void exitKeepsAWriteItTakesBack();
    void heldLogKeepsMemoryWithinItsBound_data();
    void heldLogKeepsMemoryWithinItsBound();
    void aKilledCopyLosesNoMoreThanTheBound();
    void exitAddsToALargeKeptFileWithoutReadingIt();
    void keptWritesThatCannotBeWrittenAreSaid_data();
    void keptWritesThatCannotBeWrittenAreSaid();
    void keptFilesOfAnOlderBuildAreTakenUp();
    void aKeptFileThatIsALinkIsNotFollowed();
    void batchReadsAsEntriesAddedOneByOne();
    void dayLogStopsAtTheDisksFloor();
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

// Bytes this process has read (or written) through system calls, all
// threads together.
qint64 bytesMoved(const char *way = "rchar:")
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith(way))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

qint64 bytesRead()
{
    return bytesMoved();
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

QString keptOf(const QString &target)
{
    return UnwrittenFile::PathFor(target);
}

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

// A run writes "first" and "second" to a log another program holds, and
// ends at once: both go to the log's kept file. What the exit reported lost.
QStringList endARunUnderTheHeldLog(const QString &log)
{
    FileWriteQueue run;
    run.append(log, entry(QStringLiteral("first")));
    run.append(log, entry(QStringLiteral("second")));
    return run.finish(std::chrono::milliseconds(0));
}

// Each entry an earlier run kept, or another program holds the log meanwhile.
void tst_FileWriteQueue::keptEntriesLeaveOnlyOnceWritten()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    LockHolder holder(log);
    QVERIFY(holder.held());
    QCOMPARE(endARunUnderTheHeldLog(log), QStringList());
    const qint64 kept = sizeOf(keptOf(log));
    QVERIFY(kept > 0);
    {
        // The next run starts while the log is still held, and ends (or
        // dies) before it is free: what was kept is kept still.
        FileWriteQueue run;
        run.resume(dir.path());
        QCOMPARE(sizeOf(keptOf(log)), kept);
        run.append(log, entry(QStringLiteral("third")));
        QCOMPARE(run.finish(std::chrono::milliseconds(0)), QStringList());
    }
    QVERIFY(contentOf(log).isEmpty());
    QVERIFY(sizeOf(keptOf(log)) > kept);

    holder.release();
    FileWriteQueue next;
    next.resume(dir.path());
    QTRY_COMPARE_WITH_TIMEOUT(textOf(log), QStringLiteral("first\nsecond\nthird"), 5000);
    QTRY_VERIFY(next.idle());
    QVERIFY(!QFile::exists(keptOf(log)));
}

// Counts the times a file is opened, by any thread or program.
class OpenCounter
{
public:
    explicit OpenCounter(const QString &path)
        : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (mFd >= 0)
            inotify_add_watch(mFd, QFile::encodeName(path).constData(), IN_OPEN);
    }
    ~OpenCounter()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    OpenCounter(const OpenCounter &) = delete;
    OpenCounter &operator=(const OpenCounter &) = delete;
    int opens()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(mFd, buffer, sizeof buffer)) > 0) {
            for (char *p = buffer; p < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                if (event->mask & IN_OPEN)
                    ++mOpens;
                p += sizeof(inotify_event) + event->len;
            }
        }
        return mOpens;
    }

private:
    int mFd;
    int mOpens = 0;
};

// A start finds entries kept while a backup tool held the day's log, and the
// tool still holds it: once it lets go, they land without another start,
// however often the writer found the log held meanwhile.
void tst_FileWriteQueue::keptEntriesLandOnceTheLogIsFreeWithoutARestart()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    LockHolder holder(log);
    QVERIFY(holder.held());
    QCOMPARE(endARunUnderTheHeldLog(log), QStringList());
    QVERIFY(sizeOf(keptOf(log)) > 0);

    OpenCounter tries(log);
    FileWriteQueue next;
    next.resume(dir.path());
    // The second try begins only once the first found the log held.
    QTRY_VERIFY_WITH_TIMEOUT(tries.opens() >= 2, 10000);
    holder.release();
    QTRY_COMPARE_WITH_TIMEOUT(textOf(log), QStringLiteral("first\nsecond"), 10000);
    QTRY_VERIFY(!QFile::exists(keptOf(log)));
}

// Two desks on one home end while a backup tool holds the day's log: each
// adds its entries to what the other kept.
void tst_FileWriteQueue::twoDesksEndingUnderOneHeldLogKeepBoth()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    LockHolder holder(log);
    QVERIFY(holder.held());
    {
        FileWriteQueue desk1;
        FileWriteQueue desk2;
        desk1.append(log, entry(QStringLiteral("desk1 a")));
        desk2.append(log, entry(QStringLiteral("desk2 a")));
        desk1.append(log, entry(QStringLiteral("desk1 b")));
        QCOMPARE(desk1.finish(std::chrono::milliseconds(0)), QStringList());
        QCOMPARE(desk2.finish(std::chrono::milliseconds(0)), QStringList());
    }
    holder.release();
    FileWriteQueue next;
    next.resume(dir.path());
    QTRY_COMPARE_WITH_TIMEOUT(textOf(log), QStringLiteral("desk1 a\ndesk1 b\ndesk2 a"), 5000);
}

// The exit comes while a write is under way: it takes it back, and keeps it.
void tst_FileWriteQueue::exitKeepsAWriteItTakesBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velmora.ini"));
    FileWriteQueue queue;
    std::atomic<bool> inside{false};
    std::atomic<bool> go{false};
    std::atomic<bool> committed{false};
    int kept = 0;
    FileWriteQueue::Locked job;
    job.run = [&](FileLock &, const std::function<bool()> &mayCommit, QString *) {
        inside = true;
        while (!go)
            std::this_thread::yield();
        if (!mayCommit())
            return FileWriteQueue::Ran::TakenBack;
        committed = true;
        return FileWriteQueue::Ran::Done;
    };
    job.keep = [&] {
        ++kept;
        return QString();
    };
    queue.locked(path, job);
    QTRY_VERIFY(inside);
    QCOMPARE(queue.finish(std::chrono::milliseconds(0)), QStringList());
    go = true;
    QCOMPARE(kept, 1);
    QTRY_VERIFY(queue.idle());
    QVERIFY(!committed);
}

void tst_FileWriteQueue::heldLogKeepsMemoryWithinItsBound_data()
{
    QTest::addColumn<int>("entries");
    QTest::newRow("1") << 1;
    QTest::newRow("100") << 100;
    QTest::newRow("10,000") << 10000;
}

// A held log takes a flood: memory keeps within the writer's bound, the rest
// waits in the kept file, and all of it lands in order once the log is free.
void tst_FileWriteQueue::heldLogKeepsMemoryWithinItsBound()
{
    QFETCH(int, entries);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    LockHolder holder(log);
    QVERIFY(holder.held());
    FileWriteQueue queue;
    qint64 handed = 0;
    const QString words(1000, QLatin1Char('w'));
    for (int i = 0; i < entries; ++i) {
        const QByteArray e = entry(QStringLiteral("entry %1 ").arg(i) + words);
        queue.append(log, e);
        handed += e.size();
    }
    QTRY_VERIFY_WITH_TIMEOUT(queue.waitingBytes() <= FileWriteQueue::kHeldBytes, 20000);
    if (handed > FileWriteQueue::kHeldBytes)
        QVERIFY(sizeOf(keptOf(log)) >= handed - FileWriteQueue::kHeldBytes);
    QVERIFY(contentOf(log).isEmpty());

    holder.release();
    QTRY_VERIFY_WITH_TIMEOUT(queue.idle(), 60000);
    const QStringList lines = textOf(log).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), entries);
    for (int i = 0; i < entries; ++i)
        QVERIFY2(lines.at(i).startsWith(QStringLiteral("entry %1 ").arg(i)),
                 qPrintable(lines.at(i)));
    QVERIFY(!QFile::exists(keptOf(log)));
}

// A copy killed while another program holds its log loses no more than what
// waited in memory: the rest was kept beside the log.
void tst_FileWriteQueue::aKilledCopyLosesNoMoreThanTheBound()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    LockHolder holder(log);
    QVERIFY(holder.held());
    constexpr int kEntries = 3000;
    constexpr int kSize = 1000;
    QProcess writer;
    writer.start(QStringLiteral(HELD_LOG_WRITER),
                 {log, QString::number(kEntries), QString::number(kSize)});
    QVERIFY(writer.waitForReadyRead(60000));
    const qint64 inMemory = writer.readAll().trimmed().toLongLong();
    QVERIFY(inMemory <= FileWriteQueue::kHeldBytes);
    ::kill(pid_t(writer.processId()), SIGKILL);
    QVERIFY(writer.waitForFinished(10000));

    holder.release();
    FileWriteQueue next;
    next.resume(dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(next.idle(), 60000);
    const QStringList lines = textOf(log).split(QLatin1Char('\n'));
    QVERIFY2(qint64(kEntries - lines.size()) * kSize <= inMemory,
             qPrintable(QStringLiteral("%1 of %2 entries").arg(lines.size()).arg(kEntries)));
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY(lines.at(i).startsWith(QStringLiteral("entry %1 ").arg(i)));
}

// The exit adds its entries to a large kept file without reading it.
void tst_FileWriteQueue::exitAddsToALargeKeptFileWithoutReadingIt()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    LockHolder holder(log);
    QVERIFY(holder.held());
    {
        UnwrittenFile kept(log);
        QVERIFY(kept.lock(std::chrono::milliseconds(1000), true));
        const QByteArray large = entry(QString(1 << 20, QLatin1Char('k')));
        QVERIFY(kept.add(QList<QByteArray>(64, large)));
    }
    const qint64 before = sizeOf(keptOf(log));
    const qint64 read = bytesRead();
    const qint64 written = bytesMoved("wchar:");
    {
        FileWriteQueue run;
        run.resume(dir.path());
        run.append(log, entry(QStringLiteral("last")));
        QCOMPARE(run.finish(std::chrono::milliseconds(0)), QStringList());
    }
    QVERIFY2(bytesRead() - read < (1 << 20), qPrintable(QString::number(bytesRead() - read)));
    QVERIFY2(bytesMoved("wchar:") - written < (1 << 20),
             qPrintable(QString::number(bytesMoved("wchar:") - written)));
    QVERIFY(sizeOf(keptOf(log)) > before);
}

void tst_FileWriteQueue::keptWritesThatCannotBeWrittenAreSaid_data()
{
    QTest::addColumn<QByteArray>("kept"); // empty: entries of ours
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("said");
    QTest::newRow("not a kept file")
        << QByteArray("hello") << QByteArray() << "held no writes this program could read";
    QTest::newRow("a log that is no document")
        << QByteArray() << QByteArray("plain words") << "is not a rich-text document";
}

void tst_FileWriteQueue::keptWritesThatCannotBeWrittenAreSaid()
{
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, log);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    if (!log.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(log) == log.size());
    }
    if (kept.isEmpty()) {
        UnwrittenFile file(path);
        QVERIFY(file.lock(std::chrono::milliseconds(1000), true));
        QVERIFY(file.add({entry(QStringLiteral("kept one"))}));
    } else {
        QFile f(keptOf(path));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(kept) == kept.size());
    }
    QStringList told;
    FileWriteQueue queue;
    queue.resume(dir.path(), [&](const QString &error) { told << error; });
    QTRY_VERIFY(queue.idle());
    QTRY_COMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(said), qPrintable(told.first()));
    // Nothing of it is lost: a kept file of ours stays for a later run, and
    // one that is none of ours is set aside as it was.
    if (kept.isEmpty())
        QVERIFY(sizeOf(keptOf(path)) > 0);
    else
        QCOMPARE(contentOf(keptOf(path) + QStringLiteral("-unreadable")), kept);
}

namespace {

// A kept file as builds before this one wrote it: the whole list in one stream.
bool writeOlder(const QString &target, quint8 kind, const QList<QByteArray> &parts)
{
    QFile f(UnwrittenFile::PathFor(target));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&f);
    out << quint32(0x56554e57) << quint8(1) << kind << quint32(0x0600) << parts;
    return out.status() == QDataStream::Ok;
}

} // namespace

void tst_FileWriteQueue::keptFilesOfAnOlderBuildAreTakenUp()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    const QString reminders = dir.filePath(QStringLiteral("VL004.dat"));
    QVERIFY(
        writeOlder(log, 2, {entry(QStringLiteral("old one")), entry(QStringLiteral("old two"))}));
    QVERIFY(writeOlder(reminders, 1, {QByteArray("reminder rows")}));
    FileWriteQueue queue;
    queue.resume(dir.path());
    // A whole file is in place before the start reads it.
    QCOMPARE(contentOf(reminders), QByteArray("reminder rows"));
    queue.append(log, entry(QStringLiteral("new")));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(log), QStringLiteral("old one\nold two\nnew"), 5000);
    QTRY_VERIFY(queue.idle());
    QVERIFY(!QFile::exists(keptOf(log)));
    QVERIFY(!QFile::exists(keptOf(reminders)));
}

// A link under a kept file's name was not made by us: it is neither read nor
// written through, and what it leads to stays as it was.
void tst_FileWriteQueue::aKeptFileThatIsALinkIsNotFollowed()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    const QString victim = dir.filePath(QStringLiteral("victim"));
    {
        UnwrittenFile other(dir.filePath(QStringLiteral("other")));
        QVERIFY(other.lock(std::chrono::milliseconds(1000), true));
        QVERIFY(other.add({entry(QStringLiteral("not ours to write"))}));
    }
    QVERIFY(QFile::rename(keptOf(dir.filePath(QStringLiteral("other"))), victim));
    const QByteArray before = contentOf(victim);
    QVERIFY(QFile::link(victim, keptOf(log)));
    LockHolder holder(log);
    QVERIFY(holder.held());
    {
        FileWriteQueue run;
        run.resume(dir.path());
        run.append(log, entry(QStringLiteral("held")));
        QCOMPARE(run.finish(std::chrono::milliseconds(0)), QStringList());
    }
    QCOMPARE(contentOf(victim), before);
    QVERIFY(!QFileInfo(keptOf(log)).isSymLink());
    holder.release();
    FileWriteQueue next;
    next.resume(dir.path());
    QTRY_COMPARE_WITH_TIMEOUT(textOf(log), QStringLiteral("held"), 5000);
    QCOMPARE(contentOf(victim), before);
}

// Entries written together read byte for byte as if added one by one, and
// a crash while the pieces are being made part of the document leaves it
// with the first few of them whole: the next entry follows them.
void tst_FileWriteQueue::batchReadsAsEntriesAddedOneByOne()
{
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("one.rtf"));
    const QString together = dir.filePath(QStringLiteral("together.rtf"));
    QList<QByteArray> entries;
    for (const QColor &colour :
         {QColor(Qt::black), QColor(Qt::black), QColor(200, 0, 0), QColor(Qt::black)}) {
        QTextDocument doc;
        QTextCharFormat format;
        format.setForeground(colour);
        QTextCursor(&doc).insertText(QStringLiteral("entry %1").arg(entries.size()), format);
        entries.append(RtfWriter::write(doc));
    }
    QString error;
    for (const QByteArray &e : entries)
        QCOMPARE(RtfFileAppender::appendRtf(one, e, RtfFileAppender::Options(), &error),
                 RtfFileAppender::Result::Appended);
    // The colour the third brings makes the file anew; the rest goes in place.
    QCOMPARE(RtfFileAppender::appendRtf(together, entries.mid(0, 2), {}, &error),
             RtfFileAppender::Result::Appended);
    QCOMPARE(RtfFileAppender::appendRtf(together, entries.mid(2), {}, &error),
             RtfFileAppender::Result::Appended);
    QCOMPARE(contentOf(together), contentOf(one));

    const QByteArray whole = contentOf(together);
    const QByteArray marker = "\n{\\*\\velmoraappend}";
    // Where the pieces of the last write begin: each but the first after a
    // brace the crash did not turn yet.
    QList<qsizetype> starts;
    for (qsizetype at = whole.indexOf(marker); at >= 0; at = whole.indexOf(marker, at + 1))
        starts.append(at);
    QCOMPARE(starts.size(), 4);
    for (int turned = 0; turned <= 2; ++turned) {
        QByteArray crashed = whole;
        for (int piece = 2 + turned; piece < 4; ++piece)
            crashed[starts.at(piece)] = '}';
        const QString path = dir.filePath(QStringLiteral("crashed%1.rtf").arg(turned));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(crashed) == crashed.size());
        f.close();
        QCOMPARE(RtfFileAppender::appendRtf(path, entry(QStringLiteral("next")), {}, &error),
                 RtfFileAppender::Result::Appended);
        QStringList expected{QStringLiteral("entry 0"), QStringLiteral("entry 1")};
        for (int piece = 2; piece < 2 + turned; ++piece)
            expected << QStringLiteral("entry %1").arg(piece);
        expected << QStringLiteral("next");
        QCOMPARE(textOf(path), expected.join(QLatin1Char('\n')));
    }
}

// Strangers' chat fills the day log: it stops at the disk's floor and says so
// once; with room again it goes on. What the user queued himself is not held
// to the floor.
void tst_FileWriteQueue::dayLogStopsAtTheDisksFloor()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(folder));
    FullDisk::Mount disk(folder, 32 << 20);
    if (!disk.refused().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no small disk here: ") + disk.refused()));
    const QString logs = disk.outside(folder);
    const QString log = logs + QStringLiteral("/LOG@20260315.rtf");
    const QString filler = logs + QStringLiteral("/filler");
    {
        QFile f(filler);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(QByteArray(8 << 20, 'f')), qint64(8 << 20));
    }
    const auto floorHolds = [&logs] {
        struct statvfs fs
        {
        };
        ::statvfs(QFile::encodeName(logs).constData(), &fs);
        const qint64 total = qint64(fs.f_blocks) * qint64(fs.f_frsize);
        return qint64(fs.f_bavail) * qint64(fs.f_frsize) >= DiskRoom::Floor(total);
    };
    FileWriteQueue queue;
    QStringList told;
    const QByteArray large = entry(QString(1 << 20, QLatin1Char('s')));
    const auto flood = [&](int entries) {
        for (int i = 0; i < entries; ++i)
            queue.append(log, large, [&](const QString &error) { told << error; });
        const bool done = QTest::qWaitFor([&] { return queue.idle(); }, 20000);
        // A failure is told by a call posted before the writer goes idle.
        QCoreApplication::sendPostedEvents();
        return done;
    };
    QVERIFY(flood(40));
    QVERIFY(floorHolds());
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("keeps")), qPrintable(told.first()));
    const qint64 stopped = sizeOf(log);
    QVERIFY(stopped > (10 << 20));
    QVERIFY(flood(3));
    QCOMPARE(sizeOf(log), stopped);
    QCOMPARE(told.size(), 1);

    // A queued message of the user's own still goes in.
    const QString queued = logs + QStringLiteral("/instant.mes");
    queue.append(queued, entry(QStringLiteral("mine")), {}, FileWriteQueue::Room::Any);
    QTRY_COMPARE(textOf(queued), QStringLiteral("mine"));

    // Room again: the log goes on, and says so the next time it is full.
    QVERIFY(QFile::remove(filler));
    QVERIFY(flood(3));
    QVERIFY(sizeOf(log) > stopped);
    QCOMPARE(told.size(), 1);
    QVERIFY(flood(20));
    QVERIFY(floorHolds());
    QCOMPARE(told.size(), 2);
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
