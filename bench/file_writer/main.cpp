// The file writer on a busy desk, and what a held file costs.
//
// 1. A colleague's flood into the day log: 2,000 chat messages of 8,000
//    characters (16 MB of log), handed to the file writer as the chat window
//    hands them over (entries of about 256 K characters) and one message an
//    entry, at 1,000 messages a second; beside a plain appender that writes
//    each message to the end of a file as it comes and syncs it once at the
//    flood's end. Figure: the time from the flood's end until all of it is on
//    disk (goal: 2 s), at rest and beside 24 stress-ng workers on 8 cores (three
//    workers a core).
// 2. The same flood while another program holds the day log: what the
//    copy keeps in memory (goal: the writer's bound), what waits in the kept
//    file beside the log, and how long the exit takes once a 300 MB kept file
//    waits beside it (goal: the exit's 2 s wait for the log, and at most half
//    a second more).
// 3. Twenty exits while another program holds the settings file: the size of
//    what is kept after each, beside what one exit keeps (goal: no larger).
// Usage: bench_file_writer [messages] [parts: any of "f" flood at rest, "s" settings,
// "h" held log, "b" flood on the busy desk; all by default]
#include "bench/BenchCopy.h"
#include "bench/BenchLoad.h"
#include "chat/ChatLogFile.h"
#include "platform/FileWriteQueue.h"
#include "platform/SettingsStore.h"
#include "platform/UnwrittenFile.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMessageCharacters = 8000;
constexpr int kMessagesPerEntry = 32; // about 256 K characters, as a window hands them over
constexpr double kRate = 1000;        // messages a second
constexpr double kGoalOnDiskS = 2.0;
constexpr double kGoalExitS = 2.0;

// One message as a conversation box holds it: the header line, then the text.
QByteArray messageRtf(int i)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat header;
    header.setFontFamilies({QStringLiteral("Tahoma")});
    header.setFontWeight(QFont::Bold);
    header.setForeground(QColor(0, 0, 160));
    cursor.insertText(QStringLiteral("Colleague says"), header);
    cursor.insertBlock();
    QTextCharFormat text;
    text.setFontFamilies({QStringLiteral("Verdana")});
    text.setFontPointSize(10);
    text.setForeground(QColor(0, 96, 0));
    QString words = QStringLiteral("Message %1: ").arg(i);
    const QString filler = QStringLiteral("the figures for the quarter are in the shared folder ");
    while (words.size() < kMessageCharacters)
        words += filler;
    words.truncate(kMessageCharacters);
    cursor.insertText(words, text);
    return RtfWriter::write(doc);
}

// The flood's entries, each several messages joined as one conversation part.
std::vector<QByteArray> floodEntries(int messages, int perEntry, const QDateTime &when)
{
    std::vector<QByteArray> entries;
    for (int i = 0; i < messages; i += perEntry) {
        QTextDocument part;
        QTextCursor cursor(&part);
        for (int j = i; j < std::min(messages, i + perEntry); ++j) {
            RtfReader::insert(cursor, messageRtf(j), RtfLimits());
            cursor.movePosition(QTextCursor::End);
            cursor.insertBlock();
        }
        entries.push_back(ChatLogFile::EntryRtf(QStringLiteral("Chat to : Colleague@pc5"),
                                                RtfWriter::write(part), when));
    }
    return entries;
}

// Runs the event loop until done() or the bound.
bool waitFor(const std::function<bool()> &done, int boundMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < boundMs) {
        QEventLoop turn;
        QTimer::singleShot(2, &turn, &QEventLoop::quit);
        turn.exec();
    }
    return done();
}

// Hands the entries over at the flood's rate, each entry when its last
// message has come; returns when the last was handed over.
void handOver(const std::vector<QByteArray> &entries, int perEntry,
              const std::function<void(const QByteArray &)> &take)
{
    QElapsedTimer clock;
    clock.start();
    for (size_t i = 0; i < entries.size(); ++i) {
        const qint64 due = qint64((i + 1) * perEntry * 1000 / kRate);
        waitFor([&] { return clock.elapsed() >= due; }, 60000);
        take(entries[i]);
    }
}

struct FloodFigures
{
    double copyS = 0;  // from the flood's end to on disk
    double plainS = 0; // the plain appender's
    qint64 bytes = 0;
};

// The plain appender: each message to the end of its file as it comes, one
// sync at the end of the flood.
class PlainAppender
{
public:
    explicit PlainAppender(const QString &path)
        : mFd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                     0600))
    {}
    ~PlainAppender() { ::close(mFd); }
    void append(const QByteArray &bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(mFd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                return;
            done += n;
        }
    }
    void sync() { ::fdatasync(mFd); }

private:
    int mFd;
};

FloodFigures floodOnce(const std::vector<QByteArray> &entries, int perEntry)
{
    FloodFigures figures;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    {
        FileWriteQueue queue;
        handOver(entries, perEntry, [&](const QByteArray &e) { queue.append(log, e); });
        QElapsedTimer end;
        end.start();
        waitFor([&] { return queue.idle(); }, 120000);
        figures.copyS = end.nsecsElapsed() / 1e9;
        figures.bytes = QFileInfo(log).size();
    }
    PlainAppender plain(dir.filePath(QStringLiteral("plain.rtf")));
    handOver(entries, perEntry, [&](const QByteArray &e) { plain.append(e); });
    QElapsedTimer end;
    end.start();
    plain.sync();
    figures.plainS = end.nsecsElapsed() / 1e9;
    return figures;
}

void flood(int messages, const char *condition)
{
    const QDateTime when(QDate(2026, 3, 15), QTime(10, 0));
    for (const int perEntry : {kMessagesPerEntry, 1}) {
        const std::vector<QByteArray> entries = floodEntries(messages, perEntry, when);
        const FloodFigures f = floodOnce(entries, perEntry);
        std::printf("flood of %d messages of %d characters (%.1f MB of log, %zu entries), %s: "
                    "on disk %.2f s after its end, plain appender %.2f s [goal <= %.1f s: %s]\n",
                    messages, kMessageCharacters, f.bytes / 1e6, entries.size(), condition, f.copyS,
                    f.plainS, kGoalOnDiskS, f.copyS <= kGoalOnDiskS ? "met" : "NOT met");
        std::fflush(stdout);
    }
}

// Another program holding a file's lock, as flock(1) would.
class Held
{
public:
    explicit Held(const QString &path)
        : mFd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        ::flock(mFd, LOCK_EX);
    }
    ~Held() { ::close(mFd); }

private:
    int mFd;
};

qint64 keptBytes(const QString &folder, const QString &prefix)
{
    qint64 bytes = 0;
    const QFileInfoList all =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : all) {
        if (info.fileName().startsWith(prefix))
            bytes += info.size();
    }
    return bytes;
}

void heldLog(int messages)
{
    const QDateTime when(QDate(2026, 3, 15), QTime(10, 0));
    const std::vector<QByteArray> entries = floodEntries(messages, kMessagesPerEntry, when);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("LOG@20260315.rtf"));
    Held held(log);
    qint64 handed = 0;
    qint64 most = 0;
    {
        FileWriteQueue queue;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { most = std::max(most, queue.waitingBytes()); });
        watch.start(1);
        handOver(entries, kMessagesPerEntry, [&](const QByteArray &e) {
            // A copy of its own, as each entry the window hands over is.
            queue.append(log, QByteArray(e.constData(), e.size()));
            handed += e.size();
        });
        waitFor([] { return false; }, 1000);
        // The bound, an entry past it, and what comes during one try of the lock.
        const double goal = FileWriteQueue::kHeldBytes + entries.front().size() +
                            kRate * kMessageCharacters * FileWriteQueue::kLockTry.count() / 1e3;
        std::printf("flood of %.1f MB into a held day log: at most %.2f MB waits in memory "
                    "[goal <= %.2f MB: %s], %.1f MB kept beside the log while the copy runs\n",
                    handed / 1e6, most / 1e6, goal / 1e6, most <= goal ? "met" : "NOT met",
                    keptBytes(dir.path(), QStringLiteral(".LOG@")) / 1e6);
        queue.finish(std::chrono::milliseconds(0));
    }
    // A large kept file waits beside the held log: the exit adds one entry.
    while (keptBytes(dir.path(), QStringLiteral(".LOG@")) < 300e6) {
        FileWriteQueue queue;
        for (const QByteArray &e : entries)
            queue.append(log, e);
        queue.finish(std::chrono::milliseconds(0));
    }
    FileWriteQueue queue;
    queue.resume(dir.path());
    queue.append(log, entries.front());
    QElapsedTimer exit;
    exit.start();
    queue.finish(FileWriteQueue::kExitWait);
    const double exitS = exit.nsecsElapsed() / 1e9;
    std::printf("exit with %.0f MB kept beside a held day log: %.2f s, of which %.1f s waiting "
                "for the log [goal <= %.1f s: %s]\n",
                keptBytes(dir.path(), QStringLiteral(".LOG@")) / 1e6, exitS,
                FileWriteQueue::kExitWait.count() / 1e3, kGoalExitS + 0.5,
                exitS <= kGoalExitS + 0.5 ? "met" : "NOT met");
    std::fflush(stdout);
}

// What an exit changes in the settings.
void exitKeys(SettingsStore &store, int exit)
{
    store.holdWrites(true);
    for (const char *key : {"Left", "Top", "Width", "Height", "Collapsed", "Status"})
        store.SaveSetting(QStringLiteral("UserForm"), QString::fromLatin1(key),
                          QString::number(1000 + exit));
    store.SaveSetting(QStringLiteral("Previous"), QStringLiteral("Previous"), QStringLiteral("0"));
    store.holdWrites(false);
}

void heldSettings()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Velmora.ini"));
    {
        SettingsStore first(ini);
        first.SaveSetting(QStringLiteral("Settings"), QStringLiteral("FirstRun"),
                          QStringLiteral("Ok"));
    }
    Held held(ini);
    qint64 one = 0;
    for (int exit = 1; exit <= 20; ++exit) {
        QElapsedTimer took;
        took.start();
        {
            SettingsStore store(ini);
            exitKeys(store, exit);
            store.syncOrKeep(FileWriteQueue::kExitWait / 4);
        }
        const qint64 kept = keptBytes(dir.path(), QStringLiteral(".Velmora.ini."));
        if (exit == 1)
            one = kept;
        if (exit == 1 || exit == 2 || exit == 5 || exit == 10 || exit == 20)
            std::printf("settings held, exit %2d: %lld bytes kept (%.2f s)\n", exit,
                        static_cast<long long>(kept), took.nsecsElapsed() / 1e9);
        if (exit == 20)
            std::printf("settings held over 20 exits: %lld bytes kept, one exit %lld [goal no "
                        "larger than one exit: %s]\n",
                        static_cast<long long>(kept), static_cast<long long>(one),
                        kept <= one ? "met" : "NOT met");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int messages = argc > 1 ? std::atoi(argv[1]) : 2000;
    const QByteArray parts = argc > 2 ? QByteArray(argv[2]) : QByteArray("fshb");
    if (parts.contains('f'))
        flood(messages,
              QStringLiteral("at rest (load %1)").arg(BenchLoad::average(), 0, 'f', 1).toLatin1());
    if (parts.contains('s'))
        heldSettings();
    if (parts.contains('h'))
        heldLog(messages);
    if (parts.contains('b')) {
        const BenchLoad load(QThread::idealThreadCount() * 3);
        flood(messages, QStringLiteral("under %1 (load %2)")
                            .arg(load.how())
                            .arg(BenchLoad::average(), 0, 'f', 1)
                            .toLatin1());
    }
    return 0;
}
