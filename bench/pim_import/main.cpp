// Stores one "Contact" transfer of 5,000 records in the local PIM store, as
// the receive window hands it on, and in the same run writes the same bytes
// to 5,000 plain files. Prints both times and their ratio. Then one copy
// sends such an item to another through the real send and receive windows,
// with 5,000 and with 100 records, and the longest time the program's event
// loop waited meanwhile is measured against its goal.
// Usage: bench_pim_import [records]   (default 5000)
#include "bench/BenchTransferCopy.h"
#include "core/WindowRegistry.h"
#include "core/clsUser.h"
#include "platform/Cp1252.h"
#include "transfer/OutlookImport.h"
#include "transfer/frmReceive.h"
#include "transfer/records/OutlookItemRecord.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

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

qsizetype cardsIn(AppContext &ctx)
{
    const QString contacts = ctx.pim().defaultFolder(PimItemKind::Contact)->path;
    return QDir(contacts).entryList({QStringLiteral("*.vcf")}, QDir::Files).size();
}

qsizetype keptIn(AppContext &ctx)
{
    return QDir(frmReceive::ReceivedFolder(ctx)).entryList(QDir::Files).size();
}

struct WindowWait
{
    qint64 longestMs = 0;
    qint64 totalMs = 0;
    bool done = false;
};

// One "Contact" item of the records from sender to receiver through the send
// and receive windows. A timer ticks every millisecond; the longest gap
// between two ticks, from the send until the cards (and, past the bound, the
// kept item) are on disk, is the longest the windows waited.
WindowWait sendContacts(BenchTransferCopy &sender, BenchTransferCopy &receiver, const QString &text,
                        qsizetype cards, bool kept)
{
    WindowWait wait;
    const qsizetype cardsBefore = cardsIn(*receiver.ctx);
    const qsizetype keptBefore = keptIn(*receiver.ctx);
    QEventLoop loop;
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        wait.longestMs = std::max(wait.longestMs, sinceTick.elapsed());
        sinceTick.start();
    });
    // Listing the folders costs time of its own: not at every tick.
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (cardsIn(*receiver.ctx) - cardsBefore >= cards &&
            keptIn(*receiver.ctx) - keptBefore >= (kept ? 1 : 0)) {
            wait.done = true;
            loop.quit();
        }
    });
    check.start(25);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    total.start();
    sinceTick.start();
    tick.start(1);
    WindowRegistry::ShowSendWindow(
        *sender.ctx, QStringLiteral("BENCH"), receiver.ctx->CurrentUser->HostIp,
        QStringLiteral("Contact^contacts^") + text, QStringLiteral("File"));
    loop.exec();
    wait.totalMs = total.elapsed();
    return wait;
}

void windowWaits(const QStringList &records)
{
    BenchTransferCopy sender("127.0.0.4");
    BenchTransferCopy receiver("127.0.0.5");
    if (!sender.started || !receiver.started) {
        std::printf("cannot start the copies on 127.0.0.4 and 127.0.0.5\n");
        return;
    }
    // Contacts are taken only from a user the receiver knows.
    auto known = std::make_shared<clsUser>();
    known->HostIp = sender.ctx->CurrentUser->HostIp;
    known->setUsername(sender.ctx->CurrentUser->Username());
    known->setHostname(sender.ctx->CurrentUser->Hostname());
    receiver.ctx->Users.add(known->HostIp, known);
    receiver.ctx->pim().defaultFolder(PimItemKind::Contact);
    for (const qsizetype count :
         {records.size(),
          std::min<qsizetype>(records.size(), OutlookItemRecord::kMaxContactsPerItem)}) {
        const bool overBound = count > OutlookItemRecord::kMaxContactsPerItem;
        const qsizetype cards = std::min<qsizetype>(count, OutlookItemRecord::kMaxContactsPerItem);
        const WindowWait wait =
            sendContacts(sender, receiver, OutlookItemRecord::JoinContacts(records.first(count)),
                         cards, overBound);
        std::printf("%lld contacts through the windows: %s in %lld ms, longest wait of the "
                    "window %lld ms [goal <= %lld ms: %s]\n",
                    static_cast<long long>(count), wait.done ? "stored" : "NOT stored",
                    static_cast<long long>(wait.totalMs), static_cast<long long>(wait.longestMs),
                    static_cast<long long>(kWaitGoalMs),
                    wait.done && wait.longestMs <= kWaitGoalMs ? "met" : "NOT met");
    }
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
    OutlookImport import(*ctx);
    // The standard folders are made before the clock starts, as they are at
    // the first transfer of a run.
    ctx->pim().defaultFolder(PimItemKind::Contact);

    QElapsedTimer timer;
    timer.start();
    // As the receive window does it: the bytes decoded, then stored.
    const bool stored = import.ImportContacts(Cp1252::toUnicode(wire));
    const qint64 storeMs = timer.elapsed();

    const QString plainFolder = root.filePath(QStringLiteral("plain"));
    QDir().mkpath(plainFolder);
    const QList<QByteArray> pieces = wire.split('\x81');
    timer.restart();
    int written = 0;
    for (const QByteArray &piece : pieces) {
        QFile f(QDir(plainFolder).filePath(QString::number(written) + QStringLiteral(".txt")));
        if (f.open(QIODevice::WriteOnly) && f.write(piece) == piece.size())
            ++written;
    }
    const qint64 plainMs = timer.elapsed();

    const qsizetype cards = cardsIn(*ctx);
    std::printf("records: %d (%lld bytes)\n", count, static_cast<long long>(wire.size()));
    std::printf("store as contacts: %lld ms (%lld cards, %s)\n", static_cast<long long>(storeMs),
                static_cast<long long>(cards), stored ? "all stored" : "NOT all stored");
    std::printf("plain files:       %lld ms (%d files)\n", static_cast<long long>(plainMs),
                written);
    std::printf("ratio store/plain: %.1f\n",
                plainMs > 0 ? double(storeMs) / double(plainMs) : double(storeMs));
    windowWaits(records);
    // Past the bound of one item the first cards are stored and the item
    // counts as not stored.
    const bool withinBound = count <= OutlookItemRecord::kMaxContactsPerItem;
    return stored == withinBound &&
                   cards == std::min<qsizetype>(count, OutlookItemRecord::kMaxContactsPerItem)
               ? 0
               : 1;
}
