// Records built and parsed per second, and the loopback round trip of one
// record between two running copies (median and 99th percentile).
#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/ModSend.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "platform/Cp1252.h"
#include "settings/frmUserOpt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

std::unique_ptr<AppContext> makeCopy(const QString &root, const QString &address)
{
    Identity id{QStringLiteral("bench"), QStringLiteral("BENCH-") + address.section('.', -1)};
    NetworkEndpoints ep;
    ep.bindAddress = QHostAddress(address);
    ep.broadcastTargets = {ep.bindAddress};
    auto ctx = std::make_unique<AppContext>(AppPaths::underRoot(root), id, ep);
    ctx->CreateUserOpt = frmUserOpt::Create;
    return ctx;
}

void buildAndParse()
{
    MessageRecord r;
    r.f0 = QStringLiteral("CHT");
    r.f1 = QString(400, QLatin1Char('x'));
    r.f2 = QStringLiteral("10.1.2.3");
    r.f3 = QStringLiteral("PC-07");
    r.f4 = QStringLiteral("John Smith");
    r.f6 = QStringLiteral("end");
    // Each of the n rounds builds the record's text, encodes it to CP-1252 bytes, decodes them and
    // parses them back; the rate is n over the elapsed seconds.
    constexpr int n = 200000;
    QElapsedTimer t;
    t.start();
    qsizetype total = 0;
    for (int i = 0; i < n; ++i) {
        const QByteArray wire = Cp1252::fromUnicode(BuildMessage(r));
        MessageRecord back;
        QString separator;
        ParseMessage(Cp1252::toUnicode(wire), back, separator);
        total += back.f1.size();
    }
    const double secs = t.nsecsElapsed() / 1e9;
    // The summed parsed lengths are printed (mod 7) so the loop's results are used.
    std::printf("build+encode+decode+parse: %.0f records/s (%d records, 400-char piece, %lld)\n",
                n / secs, n, static_cast<long long>(total % 7));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    buildAndParse();

    QTemporaryDir ra, rb;
    auto a = makeCopy(ra.path(), QStringLiteral("127.0.0.2"));
    auto b = makeCopy(rb.path(), QStringLiteral("127.0.0.3"));
    // The || stops at the first false, so b's Main is never called when a's fails.
    if (!ModCommon::Main(*a) || !ModCommon::Main(*b)) {
        std::printf("round trip: cannot bind 127.0.0.2/3 port 7000\n");
        return 1;
    }
    // B echoes every ping it hears back to its sender.
    QObject::connect(b->startForm.get(), &frmStart::recordArrived,
                     [&](const QString &text, const QHostAddress &from) {
                         if (text.startsWith(QLatin1String("PNG")))
                             ModSend::SendUdpMessage(*b, QStringLiteral("POG") + text.mid(3),
                                                     from.toString());
                     });

    constexpr int rounds = 2000;
    std::vector<qint64> samples;
    samples.reserve(rounds);
    QElapsedTimer t;
    auto ping = [&] {
        t.start();
        // One ping is in flight at a time: t restarts here and the echo's arrival reads it, so
        // each sample is one full round trip. B answers with "POG" plus everything after the
        // three-letter prefix, so the nine separators come back unchanged.
        ModSend::SendUdpMessage(*a, QStringLiteral("PNG") + QString(kMessageSeparator).repeated(9),
                                QStringLiteral("127.0.0.3"));
    };
    QObject::connect(a->startForm.get(), &frmStart::recordArrived,
                     [&](const QString &text, const QHostAddress &) {
                         if (!text.startsWith(QLatin1String("POG")))
                             return;
                         samples.push_back(t.nsecsElapsed());
                         // After the 2000th answer the loop quits; until then each answer sends
                         // the next ping.
                         if (int(samples.size()) < rounds)
                             ping();
                         else
                             QApplication::quit();
                     });
    // The first ping goes once the event loop runs; the 30 s timer ends the run if answers stop,
    // and whatever was sampled is still reported.
    QTimer::singleShot(0, ping);
    QTimer::singleShot(30000, &app, &QApplication::quit);
    QApplication::exec();

    std::sort(samples.begin(), samples.end());
    if (samples.empty()) {
        std::printf("round trip: no answers\n");
        return 1;
    }
    const auto at = [&](double q) {
        // Index by truncation, nanoseconds to microseconds: with 2000 samples the median is
        // samples[999] and p99 is samples[1979] (0.99 × 1999 = 1979.01).
        return samples[size_t(q * (samples.size() - 1))] / 1000.0;
    };
    std::printf("loopback round trip over %zu records: median %.1f us, p99 %.1f us\n",
                samples.size(), at(0.5), at(0.99));
    a->startForm->Form_Unload();
    b->startForm->Form_Unload();
    return 0;
}
