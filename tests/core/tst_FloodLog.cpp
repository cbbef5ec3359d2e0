#include "core/DatagramQueue.h"
#include "core/LanDispatcher.h"
#include "core/MessageRecord.h"
#include "core/ProgramStart.h"
#include "core/RepeatedWarnings.h"
#include "core/frmStart.h"

#include "support/FakeClock.h"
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
    void droppedRecordsAreALineAMinuteWhateverTheAddresses();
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
    DatagramQueue queue({1, 1 << 20}, {1, 1 << 20}, {1, 1 << 20}, [&now] { return now; });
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
    QVERIFY(queue.reportDueIn() <= 0);
    queue.writeDueReports();
    now += 10 * 60 * 1000;
    queue.writeDueReports();
    QCOMPARE(log.starting(full),
             (QStringList{full + QStringLiteral(" (1 since the last line, 1 in all)"),
                          full + QStringLiteral(" (4999 since the last line, 5000 in all)")}));
    QCOMPARE(queue.reportDueIn(), -1);

    // A known user's room is a kind of its own.
    queue.push(from(3), true);
    queue.push(from(3), true);
    QCOMPARE(log.starting(QStringLiteral("datagrams of known users dropped")),
             QStringList{QStringLiteral("datagrams of known users dropped: their room in the "
                                        "queue to the window is full (1 since the last line, 1 "
                                        "in all)")});
}

void tst_FloodLog::droppedRecordsAreALineAMinuteWhateverTheAddresses()
{
    TestCopy copy;
    QVERIFY(ModCommon::Main(copy.ctx()));
    LogLines log;
    const QString forged = QStringLiteral("record dropped: it names another address as its sender");
    // 5,000 addresses each send a record that names another address.
    for (int i = 0; i < 5000; ++i) {
        MessageRecord r;
        r.f0 = QStringLiteral("LGN");
        r.f2 = QStringLiteral("127.98.0.1");
        const QString source = QStringLiteral("127.99.%1.%2").arg(i / 250).arg(i % 250 + 1);
        copy.ctx().startForm->dispatcher().DispatchLanMessage(BuildMessage(r), source);
        copy.clock().advanceMSecs(10);
    }
    QCOMPARE(log.starting(forged), QStringList{forged + QStringLiteral(" (from 127.99.0.1)")});
    copy.clock().advanceSeconds(10);
    copy.ctx().Warnings->writeDue();
    copy.clock().advanceSeconds(600);
    copy.ctx().Warnings->writeDue();
    QCOMPARE(log.starting(forged),
             (QStringList{forged + QStringLiteral(" (from 127.99.0.1)"),
                          forged + QStringLiteral(": 4999 times since the last line, 5000 in "
                                                  "all, the last from 127.99.19.250")}));
}

VELMORA_TEST(tst_FloodLog)
#include "tst_FloodLog.moc"
