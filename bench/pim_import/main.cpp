// Stores the 5,000 records of one "Contact" transfer in the local PIM store
// through the import (each record read, set on a new item, written as a card
// on the store's threads, the lot made durable together) and measures it
// against its goal. In the same run a plain program does the same job: the
// same record bytes into 5,000 plain files, then one sync of the file system.
// Prints both times and their ratio. Then such an item is sent, as the
// add-in sends it, to the receive window of a running copy, with 5,000 and
// with 100 records, and the longest time the program's event loop waited
// meanwhile is measured against its goal. Last, what a user waits for an
// item: one "Contact" item of 20, 200 and 2,000 records from a known peer,
// and 100 small items on one connection, from the connection to the last
// "CSE", beside a plain receiver that answers the same dialogue and stores
// each record as the copy stores a card (PlainItemReceiver.h). Each at rest
// and on a busy desk the benchmark makes itself, with the load it ran at.
// Usage: bench_pim_import [records]   (default 5000)
#include "bench/BenchLoad.h"
#include "bench/BenchTransferCopy.h"
#include "bench/pim_import/AddInSender.h"
#include "bench/pim_import/PlainItemReceiver.h"
#include "core/clsUser.h"
#include "core/frmStart.h"
#include "platform/Cp1252.h"
#include "platform/pim/ContactCard.h"
#include "transfer/OutlookImport.h"
#include "transfer/frmReceive.h"
#include "transfer/records/OutlookItemRecord.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A contact as the add-in writes one: names, a company, addresses, numbers.
QString contactRecord(int n)
{
    QStringList elements(115);
    const QString id = QString::number(n);
    elements[1] = QStringLiteral("acct") + id;
    elements[7] = QStringLiteral("Met at the fair.\r\nCall back in spring.");
    elements[10] = QStringLiteral("Springfield");
    elements[15] = id + QStringLiteral(" Main Street");
    elements[18] = QStringLiteral("+1 555 01") + id;
    elements[21] = QStringLiteral("Customers");
    elements[24] = QStringLiteral("Acme Ltd");
    elements[27] = QStringLiteral("Sales");
    elements[28] = QStringLiteral("person") + id + QStringLiteral("@example.org");
    elements[29] = QStringLiteral("SMTP");
    elements[38] = QStringLiteral("Ann");
    elements[41] = QStringLiteral("Ann Lee ") + id;
    elements[63] = QStringLiteral("Lee");
    elements[72] = QStringLiteral("IPM.Contact");
    elements[75] = QStringLiteral("+1 555 02") + id;
    elements[105] = QStringLiteral("False");
    return elements.join(QLatin1Char('|'));
}

constexpr qint64 kWaitGoalMs = 100;
constexpr qint64 kStoreGoalMs = 1000; // for 5,000 contacts
constexpr int kStoreGoalCards = 5000;
const char *kAddInAddress = "127.0.0.4";

QString contactsFolder(AppContext &ctx)
{
    return ctx.pim().defaultFolder(PimItemKind::Contact)->path;
}

// Unsorted: a sorted listing of thousands of names is slow enough to make
// the figure late.
qsizetype cardsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.vcf")}, QDir::Files, QDir::NoSort).size();
}

qsizetype cardsIn(AppContext &ctx)
{
    return cardsIn(contactsFolder(ctx));
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()).section(' ', 0, 2)
                                       : QStringLiteral("unknown");
}

qsizetype keptIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::NoSort).size();
}

struct WindowWait
{
    qint64 longestMs = 0;
    qint64 totalMs = 0;
    bool done = false;
};

// One "Contact" item of the records from the add-in's side to the receive
// window of a real copy. A timer ticks every millisecond; the longest gap
// between two ticks, from the connection until the cards (and, past the
// bound, the kept item) are on disk, is the longest the window waited.
WindowWait sendContacts(BenchTransferCopy &receiver, const QByteArray &item, qsizetype cards,
                        bool kept)
{
    WindowWait wait;
    const QString contacts = contactsFolder(*receiver.ctx);
    const QString received = frmReceive::ReceivedFolder(*receiver.ctx);
    const qsizetype cardsBefore = cardsIn(contacts);
    const qsizetype keptBefore = keptIn(received);
    QEventLoop loop;
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        wait.longestMs = std::max(wait.longestMs, sinceTick.elapsed());
        sinceTick.start();
    });
    // Listing folders of thousands of files takes time of its own: it is
    // done beside the window's thread, so the window is charged only with
    // its own waits.
    std::atomic<bool> stop = false;
    std::thread watcher([&] {
        while (!stop) {
            if (cardsIn(contacts) - cardsBefore >= cards &&
                keptIn(received) - keptBefore >= (kept ? 1 : 0)) {
                QMetaObject::invokeMethod(
                    &loop,
                    [&] {
                        wait.done = true;
                        loop.quit();
                    },
                    Qt::QueuedConnection);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    total.start();
    sinceTick.start();
    tick.start(1);
    AddInSender sender(QHostAddress(QString::fromLatin1(kAddInAddress)),
                       receiver.ctx->endpoints.bindAddress, {item});
    loop.exec();
    wait.totalMs = total.elapsed();
    stop = true;
    watcher.join();
    return wait;
}

void windowWaits(const QStringList &records)
{
    BenchTransferCopy receiver("127.0.0.5");
    if (!receiver.started) {
        std::printf("cannot start the copy on 127.0.0.5\n");
        return;
    }
    // Contacts are taken only from a user the receiver knows.
    auto known = std::make_shared<clsUser>();
    known->HostIp = QString::fromLatin1(kAddInAddress);
    known->setUsername(QStringLiteral("BENCH"));
    known->setHostname(QStringLiteral("BENCHPC"));
    receiver.ctx->Users.add(known->HostIp, known);
    receiver.ctx->pim().defaultFolder(PimItemKind::Contact);
    // A whole address book, then a small item such as a user sends by hand.
    for (const qsizetype count : {records.size(), std::min<qsizetype>(records.size(), 100)}) {
        const bool overBound = count > OutlookItemRecord::kMaxContactsPerItem;
        const qsizetype cards = std::min<qsizetype>(count, OutlookItemRecord::kMaxContactsPerItem);
        const QByteArray item =
            Cp1252::fromUnicode(OutlookItemRecord::JoinContacts(records.first(count)));
        const WindowWait wait = sendContacts(receiver, item, cards, overBound);
        std::printf("%lld contacts into the receive window: %s in %lld ms, longest wait of the "
                    "window %lld ms [goal <= %lld ms: %s]\n",
                    static_cast<long long>(count), wait.done ? "stored" : "NOT stored",
                    static_cast<long long>(wait.totalMs), static_cast<long long>(wait.longestMs),
                    static_cast<long long>(kWaitGoalMs),
                    wait.done && wait.longestMs <= kWaitGoalMs ? "met" : "NOT met");
    }
}

// A copy that knows the add-in's address as a user's.
std::unique_ptr<BenchTransferCopy> knowingCopy(const char *address)
{
    auto copy = std::make_unique<BenchTransferCopy>(address);
    if (!copy->started)
        return nullptr;
    auto known = std::make_shared<clsUser>();
    known->HostIp = QString::fromLatin1(kAddInAddress);
    known->setUsername(QStringLiteral("BENCH"));
    known->setHostname(QStringLiteral("BENCHPC"));
    copy->ctx->Users.add(known->HostIp, known);
    copy->ctx->pim().defaultFolder(PimItemKind::Contact);
    return copy;
}

// From the connection to the last "CSE", in ms; -1 when it did not end.
double itemsToCopy(BenchTransferCopy &receiver, const QByteArrayList &items)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    AddInSender sender(QHostAddress(QString::fromLatin1(kAddInAddress)),
                       receiver.ctx->endpoints.bindAddress, items, [&] { loop.quit(); });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return sender.done() ? clock.nsecsElapsed() / 1e6 : -1;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// Items against a plain program doing the same job, in turn, several rounds;
// the medians.
void itemsAgainstPlain(const QStringList &records, const char *when)
{
    constexpr int kRounds = 6;
    constexpr double kGoal = 1.5;
    int address = 10;
    // plainRun: the plain program's time for the same job, in ms (-1: failed),
    // given a folder beside the copy's own folders and the number of the run.
    using PlainRun = std::function<double(const QDir &, int)>;
    auto line = [&](const QString &what, const QByteArrayList &items, const char *plainName,
                    const PlainRun &plainRun) {
        // A copy of its own for each figure, so no bound of what one sender
        // may store in an hour is reached.
        const QByteArray at = "127.0.0." + QByteArray::number(address++);
        std::unique_ptr<BenchTransferCopy> copy = knowingCopy(at.constData());
        if (!copy) {
            std::printf("cannot start the copy on %s\n", at.constData());
            return;
        }
        // The plain program writes beside the copy's own folders, and nothing
        // is deleted until the line is done: where a file system skips the
        // slots of files deleted a moment ago, both pay the same for it.
        int run = 0;
        const auto plainOnce = [&] {
            return plainRun(QDir(copy->root.path()), run++);
        };
        plainOnce();
        std::vector<double> ours;
        std::vector<double> plain;
        std::vector<double> ratios;
        bool ok = true;
        for (int round = 0; round < kRounds; ++round) {
            // On some disks whichever runs second is slower, the first's
            // writes still going out: each goes first in half the rounds.
            double t = 0;
            double c = 0;
            if (round % 2 == 0) {
                t = plainOnce();
                c = itemsToCopy(*copy, items);
            } else {
                c = itemsToCopy(*copy, items);
                t = plainOnce();
            }
            ok = ok && t > 0 && c > 0;
            plain.push_back(t);
            ours.push_back(c);
            ratios.push_back(c / t);
        }
        const double ratio = medianOf(ratios);
        std::printf("%s (%s, load %s): %.0f ms from connect to the last CSE, %s %.0f ms: "
                    "%.2f times [goal <= %.1f times: %s]\n",
                    qPrintable(what), when, qPrintable(loadAverage().section(' ', 0, 0)),
                    medianOf(ours), plainName, medianOf(plain), ratio, kGoal,
                    ok && ratio <= kGoal ? "met" : "NOT met");
    };
    // The plain receiver's folder fills round by round as the copy's does.
    const auto plainReceiver = [](const QByteArrayList &items) {
        return [items](const QDir &beside, int) {
            return plainItemsRun(kAddInAddress, "127.0.0.9",
                                 beside.filePath(QStringLiteral("plain")), items);
        };
    };
    for (const qsizetype cards : {20, 200, 2000}) {
        const QStringList some = records.mid(0, std::min<qsizetype>(cards, records.size()));
        const QByteArray item = Cp1252::fromUnicode(OutlookItemRecord::JoinContacts(some));
        line(QStringLiteral("one item of %1 contacts").arg(some.size()), {item},
             "plain receiver staging each", plainReceiver({item}));
    }
    // Each of these is made durable before its "CSE", by both.
    QByteArrayList single;
    for (qsizetype i = 0; i < 100; ++i)
        single << Cp1252::fromUnicode(
            OutlookItemRecord::JoinContacts({records[i % records.size()]}));
    line(QStringLiteral("100 items of one contact on one connection"), single,
         "plain receiver syncing each", plainReceiver(single));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench_pim_import [records]\n");
        return 2;
    }
    QStringList records;
    for (int i = 0; i < count; ++i)
        records << contactRecord(i);
    const QString text = OutlookItemRecord::JoinContacts(records);
    const QByteArray wire = Cp1252::fromUnicode(text);

    QTemporaryDir root;
    std::unique_ptr<AppContext> ctx = makeBenchCopy(root.path(), "127.0.0.2");
    // The standard folders are made before the clock starts, as they are at
    // the first transfer of a run.
    ctx->pim().defaultFolder(PimItemKind::Contact);

    PimStore &store = ctx->pim();
    const std::optional<PimFolder> folder = store.defaultFolder(PimItemKind::Contact);
    const QDateTime now = QDateTime::currentDateTime();
    auto itemOf = [&](const QString &record) {
        PimItem item = store.add(*folder);
        for (const OutlookItemRecord::Value &v :
             OutlookItemRecord::Read(QStringLiteral("Contact"), record, now))
            store.setProperty(item, v.property, v.value);
        return item;
    };
    // Where the time goes: the same records only read, then read and turned
    // into card text, before the real run.
    QElapsedTimer timer;
    timer.start();
    for (const QString &record : records)
        (void)itemOf(record);
    const qint64 readMs = timer.elapsed();
    timer.restart();
    qsizetype cardBytes = 0;
    for (const QString &record : records)
        cardBytes += VCard::Write(ContactCard::FromProperties(itemOf(record).properties)).size();
    const qint64 textMs = timer.elapsed();

    // What the import does with a received item: the bytes decoded, the
    // records read, made into cards and written on the store's threads, the
    // lot made durable together.
    OutlookImport import(*ctx);
    timer.restart();
    const bool stored = folder && import.ImportContacts(Cp1252::toUnicode(wire));
    const qint64 storeMs = timer.elapsed();

    // The plain program: every record's bytes in a file of its own, then one
    // sync, so they are as durable as the cards.
    const QString plainFolder = root.filePath(QStringLiteral("plain"));
    QDir().mkpath(plainFolder);
    timer.restart();
    int written = 0;
    for (const QByteArray &piece : wire.split('\x81')) {
        const QByteArray path =
            QFile::encodeName(QDir(plainFolder).filePath(QString::number(written) + ".txt"));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        if (::write(fd, piece.constData(), size_t(piece.size())) == piece.size())
            ++written;
        ::close(fd);
    }
    const int dir = ::open(QFile::encodeName(plainFolder).constData(), O_RDONLY | O_DIRECTORY);
    ::syncfs(dir);
    ::fsync(dir);
    ::close(dir);
    const qint64 plainMs = timer.elapsed();

    const qsizetype cards = cardsIn(*ctx);
    const qint64 goalMs = kStoreGoalMs * count / kStoreGoalCards;
    std::printf("records: %d (%lld bytes), load %s\n", count, static_cast<long long>(wire.size()),
                qPrintable(loadAverage()));
    std::printf("store as contacts: %lld ms (%lld cards, %s) [goal < %lld ms: %s]\n",
                static_cast<long long>(storeMs), static_cast<long long>(cards),
                stored ? "all stored" : "NOT all stored", static_cast<long long>(goalMs),
                stored && cards == count && storeMs < goalMs ? "met" : "NOT met");
    std::printf("  the work itself on one thread: %lld ms reading the records, %lld ms more "
                "making the cards' text (%lld bytes)\n",
                static_cast<long long>(readMs), static_cast<long long>(textMs - readMs),
                static_cast<long long>(cardBytes));
    std::printf("plain files + one sync: %lld ms (%d files)\n", static_cast<long long>(plainMs),
                written);
    std::printf("ratio store/plain: %.1f\n",
                plainMs > 0 ? double(storeMs) / double(plainMs) : double(storeMs));
    windowWaits(records);
    itemsAgainstPlain(records, "rest");
    {
        const BenchLoad load;
        std::printf("busy desk: %s\n", qPrintable(load.how()));
        itemsAgainstPlain(records, "busy");
        std::printf("load %.1f (1-minute average)\n", BenchLoad::average());
    }
    return stored && cards == count ? 0 : 1;
}
