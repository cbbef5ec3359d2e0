// Stores one "Contact" transfer of 5,000 records in the local PIM store, as
// the receive window hands it on, and in the same run writes the same bytes
// to 5,000 plain files. Prints both times and their ratio.
// Usage: bench_pim_import [records]   (default 5000)
#include "bench/BenchCopy.h"
#include "platform/Cp1252.h"
#include "transfer/records/OutlookItemRecord.h"
#include "transfer/OutlookImport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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

    const QString contacts = ctx->pim().defaultFolder(PimItemKind::Contact)->path;
    const qsizetype cards = QDir(contacts).entryList({QStringLiteral("*.vcf")}, QDir::Files).size();
    std::printf("records: %d (%lld bytes)\n", count, static_cast<long long>(wire.size()));
    std::printf("store as contacts: %lld ms (%lld cards, %s)\n", static_cast<long long>(storeMs),
                static_cast<long long>(cards), stored ? "all stored" : "NOT all stored");
    std::printf("plain files:       %lld ms (%d files)\n", static_cast<long long>(plainMs),
                written);
    std::printf("ratio store/plain: %.1f\n",
                plainMs > 0 ? double(storeMs) / double(plainMs) : double(storeMs));
    return stored && cards == count ? 0 : 1;
}
