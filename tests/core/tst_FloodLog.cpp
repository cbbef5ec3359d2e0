#include "core/CoreLog.h"
#include "core/DatagramQueue.h"
#include "core/LanDispatcher.h"
#include "core/MessageRecord.h"
#include "core/NoticeLimiter.h"
#include "core/ProgramStart.h"
#include "core/RepeatedWarnings.h"
#include "core/frmStart.h"

#include "support/FakeClock.h"
#include "support/ScaleCost.h"
#include "support/TestCopy.h"
#include "support/TestRegistry.h"

#include <QtTest>

// What a flood from many addresses writes to the log: each kind at most one
// line a minute, the counts in it, and nothing counted left unsaid. Time is
// the test's clock; nothing sleeps.
class tst_FloodLog : public QObject
{
    Q_OBJECT
private slots:
    void droppedDatagramsAreALineAMinute();
    void droppedRecordsAreALineAMinuteWhateverTheAddresses_data();
    void droppedRecordsAreALineAMinuteWhateverTheAddresses();
    void aWarningCostsTheSameFromAnyNumberOfAddresses_data();
    void aWarningCostsTheSameFromAnyNumberOfAddresses();
};

namespace {

// Collects the warnings written while it lives.
class LogLines
{
public:
    LogLines()
    {
        sLines = &mLines;
        mPrevious = qInstallMessageHandler(&collect);
    }
    ~LogLines()
    {
        qInstallMessageHandler(mPrevious);
        sLines = nullptr;
    }
    QStringList starting(const QString &head) const
    {
        QStringList out;
        for (const QString &line : mLines) {
            if (line.startsWith(head))
                out << line;
        }
        return out;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg && sLines)
            sLines->append(text);
    }
    static inline QStringList *sLines = nullptr;
    QStringList mLines;
    QtMessageHandler mPrevious = nullptr;
};

DatagramQueue::Item from(quint32 source)
{
    return {QByteArray("LGN"), QHostAddress(source), false};
}

} // namespace

void tst_FloodLog::droppedDatagramsAreALineAMinute()
{
    qint64 now = 1'000'000'000;
    DatagramQueue queue({1, 1 << 20}, {1, 1 << 20}, [&now] { return now; });
    LogLines log;
    const QString full = QStringLiteral("datagrams dropped: the queue to the window is full");
    // 5,000 addresses, each drop a spell of its own (the window's thread takes
    // one in between), over 50 seconds.
    for (quint32 i = 0; i < 5000; ++i) {
        queue.push(from(0x7f000000 + i));
        queue.push(from(0x7f100000 + i));
        queue.take();
        now += 10;
    }
    QCOMPARE(log.starting(full),
             QStringList{full + QStringLiteral(" (1 since the last line, 1 in all)")});
    // The flood has ended; the rest is written when its minute is up, once.
    queue.writeDueReports();
    QCOMPARE(log.starting(full).size(), 1);
    now += 10 * 1000;
    QVERIFY(*queue.reportDueIn() <= 0);
    queue.writeDueReports();
    now += 10 * 60 * 1000;
    queue.writeDueReports();
    QCOMPARE(log.starting(full),
             (QStringList{full + QStringLiteral(" (1 since the last line, 1 in all)"),
                          full + QStringLiteral(" (4999 since the last line, 5000 in all)")}));
    QCOMPARE(*queue.reportDueIn(), -1);

    // A known user's losses are a kind of their own.
    queue.push(from(9));
    queue.push(from(3), true);
    queue.push(from(3), true);
    QCOMPARE(log.starting(QStringLiteral("datagrams of known users dropped")),
             QStringList{QStringLiteral("datagrams of known users dropped: the queue to the "
                                        "window is full (1 since the last line, 1 in all)")});
}

void tst_FloodLog::droppedRecordsAreALineAMinuteWhateverTheAddresses_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::newRow("records naming another address")
        << "LGN"
        << "record dropped: it names another address as its sender";
    QTest::newRow("notices held back") << "XYZ"
                                       << "notices held back: more than their share came at once";
}

void tst_FloodLog::droppedRecordsAreALineAMinuteWhateverTheAddresses()
{
    QFETCH(QString, command);
    QFETCH(QString, kind);
    TestCopy copy;
    QVERIFY(ModCommon::Main(copy.ctx()));
    LogLines log;
    // 5,000 addresses each send one record that names another address as
    // its sender, or that no copy knows (each asks for a notice).
    for (int i = 0; i < 5000; ++i) {
        const QString source = QStringLiteral("127.99.%1.%2").arg(i / 250).arg(i % 250 + 1);
        MessageRecord r;
        r.f0 = command;
        r.f2 = command == QLatin1String("LGN") ? QStringLiteral("127.98.0.1") : source;
        copy.ctx().startForm->dispatcher().DispatchLanMessage(BuildMessage(r), source);
        copy.clock().advanceMSecs(10);
    }
    const QStringList first = log.starting(kind);
    QCOMPARE(first.size(), 1);
    QVERIFY2(first.at(0).startsWith(kind + QStringLiteral(" (from 127.99.")),
             qPrintable(first.at(0)));
    copy.clock().advanceSeconds(10);
    copy.ctx().Warnings->writeDue();
    copy.clock().advanceSeconds(600);
    copy.ctx().Warnings->writeDue();
    const QStringList lines = log.starting(kind);
    QCOMPARE(lines.size(), 2);
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral(": (\\d+) times since the last line, (\\d+) in all, the "
                                          "last from 127\\.99\\.\\d+\\.\\d+$"))
            .match(lines.at(1));
    QVERIFY2(counts.hasMatch(), qPrintable(lines.at(1)));
    QCOMPARE(counts.captured(2).toInt(), counts.captured(1).toInt() + 1);
    if (command == QLatin1String("LGN"))
        QCOMPARE(counts.captured(2).toInt(), 5000);
    else
        // A line for each sender the summary box names; those past them
        // share its last line.
        QCOMPARE(counts.captured(2).toInt(), NoticeLimiter::kMaxHeldSenders);
}

void tst_FloodLog::aWarningCostsTheSameFromAnyNumberOfAddresses_data()
{
    ScaleCost::addSizeRows("addresses");
}

// The warnings of the window's thread keep one count per kind, not per
// address: two lines a minute whoever floods, each warning a look-up.
void tst_FloodLog::aWarningCostsTheSameFromAnyNumberOfAddresses()
{
    QFETCH(int, addresses);
    const QString kind = QStringLiteral("record dropped: a test's flood");
    const auto flood = [&](RepeatedWarnings &warnings, int n, int first) {
        for (int i = 0; i < n; ++i)
            warnings.warn(
                lcCore, "record dropped: a test's flood",
                QStringLiteral("from 10.%1.%2").arg((first + i) / 256).arg((first + i) % 256));
    };
    FakeClock clock;
    RepeatedWarnings warnings(clock);
    {
        LogLines log;
        flood(warnings, addresses, 0);
        clock.advanceSeconds(61);
        warnings.writeDue();
        const QStringList lines = log.starting(kind);
        QCOMPARE(lines.size(), addresses > 1 ? 2 : 1);
        QCOMPARE(lines.first(), kind + QStringLiteral(" (from 10.0.0)"));
        if (addresses > 1)
            QVERIFY2(lines.last().startsWith(
                         kind + QStringLiteral(": %1 times since the last line, %2 in all")
                                    .arg(addresses - 1)
                                    .arg(addresses)),
                     qPrintable(lines.last()));
    }

    LogLines quiet;
    FakeClock atSizeClock;
    RepeatedWarnings atSize(atSizeClock);
    flood(atSize, addresses, 0);
    FakeClock at100Clock;
    RepeatedWarnings at100(at100Clock);
    flood(at100, 100, 0);
    const double costAtSize =
        ScaleCost::nsPerEvent(1000, [&](int i) { flood(atSize, 1, addresses + i); });
    const double costAt100 = ScaleCost::nsPerEvent(1000, [&](int i) { flood(at100, 1, 100 + i); });
    QVERIFY2(ScaleCost::flat(costAtSize, costAt100),
             ScaleCost::told(costAtSize, costAt100, addresses));
}

VELMORA_TEST(tst_FloodLog)
#include "tst_FloodLog.moc"
