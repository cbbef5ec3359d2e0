#include "support/RecordSink.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/VelmoraProcess.h"

#include <QtTest>

namespace reminderflood {

// Reminders from a known user against the real program. A reminder's text is
// held to the 16,384 characters of a chat message and laid out with breaks
// inside long words, so however many arrive, the window's thread stays free:
// the copy answers a refresh within a second after them.
class tst_ReminderFloodProcess : public QObject
{
    Q_OBJECT
private slots:
    void remindersLeaveCopyAnswering_data();
    void remindersLeaveCopyAnswering();
};

const QString kCopy = TestNetwork::address(51);
const QString kKnown = TestNetwork::address(52);

MessageRecord record(const QString &command)
{
    MessageRecord r;
    r.f0 = command;
    r.f1 = QStringLiteral("PEER");
    r.f2 = kKnown;
    r.f3 = QStringLiteral("PEERUSER");
    r.f5 = QStringLiteral("SALES");
    return r;
}

bool answersWithin(RecordSink &peer, int ms)
{
    peer.received.clear();
    MessageRecord ping;
    ping.f0 = QStringLiteral("PNG");
    ping.f2 = kKnown;
    peer.sendRecord(ping, QHostAddress(kCopy));
    return peer.waitForCommand(QStringLiteral("POG"), ms) >= 0;
}

void tst_ReminderFloodProcess::remindersLeaveCopyAnswering_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QString word;
    for (int i = 0; i < 60000; ++i)
        word += QChar(u'a' + i % 26);
    QTest::newRow("20 reminders of one word of 60,000 letters") << word << 20;
    QString words;
    while (words.size() < 16384)
        words += QStringLiteral("remind me ");
    QTest::newRow("40 reminders of 16,384 characters in short words") << words.left(16384) << 40;
}

void tst_ReminderFloodProcess::remindersLeaveCopyAnswering()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    RecordSink known{QHostAddress(kKnown)};
    QVERIFY(known.isBound());
    VelmoraProcess copy(kCopy, kKnown);
    QVERIFY(copy.start({QStringLiteral("/m")}));
    QVERIFY(known.waitForCommand(QStringLiteral("LGN"), 10000) >= 0);
    known.sendRecord(record(QStringLiteral("USR")), QHostAddress(kCopy));
    QVERIFY(answersWithin(known, 5000));

    // RMD: f1 the text, f2 the sender's user name, f3 his host, f5 his group.
    MessageRecord reminder;
    reminder.f0 = QStringLiteral("RMD");
    reminder.f1 = text;
    reminder.f2 = QStringLiteral("PEERUSER");
    reminder.f3 = QStringLiteral("PEER");
    reminder.f4 = QStringLiteral("Peer");
    reminder.f5 = QStringLiteral("SALES");
    for (int i = 0; i < count; ++i)
        known.sendRecord(reminder, QHostAddress(kCopy));

    QVERIFY2(answersWithin(known, 1000), "no answer to a refresh within 1 s after the reminders");
    copy.terminate();
    QVERIFY(copy.waitForFinished(10000));
}

VELMORA_TEST(tst_ReminderFloodProcess)
} // namespace reminderflood

#include "tst_ReminderFloodProcess.moc"
