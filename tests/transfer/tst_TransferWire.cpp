#include "TransferTestCopy.h"

#include "core/NetworkLull.h"
#include "core/WindowRegistry.h"
#include "transfer/ReceiveIdleWatch.h"

#include "support/PipeRescue.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QElapsedTimer>
#include <QtTest>

#include <optional>

#include <csignal>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The dialogue as peers outside the program play it: receive sessions without
// a window taking from a scripted sender (some of them hostile), the copy's
// own receive windows where the user sees them, and a copy sending to a
// scripted receiver.
class tst_TransferWire : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void receivedNameStaysInItsFolder_data();
    void receivedNameStaysInItsFolder();
    void linkInTheFolderIsNeverFollowed_data();
    void linkInTheFolderIsNeverFollowed();
    void messagesInPiecesAreWhole_data();
    void messagesInPiecesAreWhole();
    void wholeHeadersAreTakenWithoutAPause_data();
    void wholeHeadersAreTakenWithoutAPause();
    void dataIsCountedNeverTakenForACode_data();
    void dataIsCountedNeverTakenForACode();
    void cancelAmongDataEndsAtOnce_data();
    void cancelAmongDataEndsAtOnce();
    void fileEndingInBreakArrives_data();
    void fileEndingInBreakArrives();
    void lettersOfACancelWaitForTheRest_data();
    void lettersOfACancelWaitForTheRest();
    void breakLettersInTheFileArrive_data();
    void breakLettersInTheFileArrive();
    void shortStreamIsReportedIncomplete();
    void longNameFromAStrangerKeepsTheOfferWhole();
    void badHeadersCloseTheWindow_data();
    void badHeadersCloseTheWindow();
    void knownAddressIsFilteredWhateverItDeclares();
    void severalItemsArriveOnOneConnection();
    void receiveWindowsAreBounded();
    void onePeerHoldsFourUntilHisGoodbyesHaveCome();
    void knownUsersKeepRoomWhateverStrangersHold();
    void strangersCannotHoldTheSlots_data();
    void strangersCannotHoldTheSlots();
    void silentSenderIsClosed();
    void progressNotReadsKeepsASenderOn_data();
    void progressNotReadsKeepsASenderOn();
    void senderStoresWithinHisShare();
    void allSendersTogetherStoreWithinAShare();
    void fullDiskIsToldToUserAndSender();
    void senderSpeaksTheDialogue();
    void senderCancelFollowsWholeBlocks();
    void unreadableFileEndsWithBreak();
    void receiversCancelComesBeforeHisReset();
    void receiverWithBytesUnreadEndsAfterHisCancel();
    void pipeOrDeviceIsRefusedUntouched_data();
    void pipeOrDeviceIsRefusedUntouched();

private:
    // A sender that has opened a transfer and sent one file header; the offer is accepted.
    bool offerAndAccept(ScriptedSender &sender, const QByteArray &name, qint64 size);
    // Sends bytes and waits until the session has taken all of them: the
    // sender's system has them acknowledged, and neither the receiving
    // system nor the session's socket object holds any. So the next send
    // comes in a read of its own.
    bool sendApart(ScriptedSender &sender, const QPointer<ReceiveSession> &session,
                   const QByteArray &bytes);
    // A known user of B's at the test's address host.
    void knowUser(int host, const QString &name);
    // Sessions in B's context anew, storing within limits.
    bool hostWithin(const ReceiveQuota::Limits &limits);

    std::unique_ptr<TransferTestCopy> mB;
    // Receive sessions without a window, in B's context.
    std::unique_ptr<SessionHost> mHost;
};

void tst_TransferWire::init()
{
    mB = std::make_unique<TransferTestCopy>(3, "bob");
    QVERIFY(mB->started);
    mHost = std::make_unique<SessionHost>(*mB, 4);
    QVERIFY(mHost->server.isListening());
}

void tst_TransferWire::cleanup()
{
    mHost.reset();
    mB.reset();
}

bool tst_TransferWire::offerAndAccept(ScriptedSender &sender, const QByteArray &name, qint64 size)
{
    if (!sender.openTransfer(*mHost))
        return false;
    sender.send("TBT^File^" + name + "^" + QByteArray::number(size));
    if (!QTest::qWaitFor([&] { return mHost->offer() != nullptr; }, 5000))
        return false;
    mHost->offer()->acceptOffer();
    return sender.expect("RQD");
}

bool tst_TransferWire::sendApart(ScriptedSender &sender, const QPointer<ReceiveSession> &session,
                                 const QByteArray &bytes)
{
    sender.send(bytes);
    return QTest::qWaitFor(
        [&] {
            const QTcpSocket *in = session ? session->socket() : nullptr;
            if (!in)
                return true;
            int unacknowledged = -1;
            int unread = -1;
            ::ioctl(int(sender.socket->socketDescriptor()), SIOCOUTQ, &unacknowledged);
            ::ioctl(int(in->socketDescriptor()), FIONREAD, &unread);
            return sender.socket->bytesToWrite() == 0 && unacknowledged == 0 && unread == 0 &&
                   in->bytesAvailable() == 0;
        },
        5000);
}

void tst_TransferWire::knowUser(int host, const QString &name)
{
    auto known = std::make_shared<clsUser>();
    known->HostIp = TestNetwork::address(host);
    known->setUsername(name);
    known->setHostname(QStringLiteral("PC%1").arg(host));
    mB->ctx().Users.add(known->HostIp, known);
}

bool tst_TransferWire::hostWithin(const ReceiveQuota::Limits &limits)
{
    mHost.reset();
    mHost = std::make_unique<SessionHost>(*mB, 4, limits);
    return mHost->server.isListening();
}

void tst_TransferWire::receivedNameStaysInItsFolder_data()
{
    QTest::addColumn<QByteArray>("wireName");
    QTest::addColumn<QString>("stored"); // "" when the item is refused
    QTest::newRow("unix path") << QByteArray("../../etc/evil.txt") << "evil.txt";
    QTest::newRow("windows path") << QByteArray("C:\\Users\\x\\..\\boot.ini") << "boot.ini";
    QTest::newRow("caret in name") << QByteArray("a^b^c.txt") << "a^b^c.txt";
    QTest::newRow("dot dot") << QByteArray("dir/..") << "";
    QTest::newRow("dot") << QByteArray(".") << "";
    QTest::newRow("empty") << QByteArray("folder/") << "";
    QTest::newRow("control character") << QByteArray("bad\x01name") << "";
    QTest::newRow("tab") << QByteArray("a\tb.txt") << "";
    QTest::newRow("CR LF") << QByteArray("a\r\nb.txt") << "";
    QTest::newRow("bell") << QByteArray("ring\x07.txt") << "";
}

void tst_TransferWire::receivedNameStaysInItsFolder()
{
    QFETCH(QByteArray, wireName);
    QFETCH(QString, stored);
    ScriptedSender sender(5);
    QVERIFY(sender.openTransfer(*mHost));
    sender.send("TBT^File^" + wireName + "^4");
    if (stored.isEmpty()) {
        // Refused with the cancel, so the sender does not wait for an answer.
        QVERIFY(sender.expect("BRK"));
        QVERIFY(sender.closed());
        QTRY_COMPARE_WITH_TIMEOUT(mHost->live(), 0, 5000);
        QVERIFY(!sender.received.contains("RQD"));
        QCOMPARE(mB->receivedFiles(), QStringList());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(mHost->offer(), 5000);
    mHost->offer()->acceptOffer();
    QVERIFY(sender.expect("RQD"));
    sender.send("data");
    QVERIFY(sender.expect("CSE"));
    QCOMPARE(mB->receivedFiles(), QStringList{stored});
    QCOMPARE(readFile(mB->receivedFolder() + QLatin1Char('/') + stored), QByteArray("data"));
    QVERIFY(
        QDir(mB->ctx().CurrentUser->DocumentsFolder).entryList({"evil.txt", "boot.ini"}).isEmpty());
}

void tst_TransferWire::linkInTheFolderIsNeverFollowed_data()
{
    // A link named as the offered file, leading where the file must never go.
    QTest::addColumn<bool>("beforeTheOffer"); // else made while the file arrives
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("dangling link") << true << false;
    QTest::newRow("link to a file") << true << true;
    QTest::newRow("dangling link made while the file arrives") << false << false;
}

void tst_TransferWire::linkInTheFolderIsNeverFollowed()
{
    QFETCH(bool, beforeTheOffer);
    QFETCH(bool, targetExists);
    const QString outside = mB->copy->root() + QStringLiteral("/autostart/evil.desktop");
    QVERIFY(QDir().mkpath(QFileInfo(outside).path()));
    if (targetExists)
        QVERIFY(writeFile(outside, "mine"));
    const QString link = mB->receivedFolder() + QStringLiteral("/notes.txt");
    QVERIFY(QDir().mkpath(mB->receivedFolder()));
    if (beforeTheOffer)
        QVERIFY(QFile::link(outside, link));

    ScriptedSender sender(5);
    QVERIFY(offerAndAccept(sender, "notes.txt", 8));
    if (!beforeTheOffer)
        QVERIFY(QFile::link(outside, link));
    sender.send("[Entry]\n");
    QVERIFY(sender.expect("CSE"));
    sender.send("QUT");
    QTRY_COMPARE_WITH_TIMEOUT(mHost->done, QStringList{"notes (2).txt"}, 5000);
    QCOMPARE(readFile(mB->receivedFolder() + QStringLiteral("/notes (2).txt")),
             QByteArray("[Entry]\n"));
    QCOMPARE(QFileInfo(link).symLinkTarget(), outside);
    QCOMPARE(QFile::exists(outside), targetExists);
    if (targetExists)
        QCOMPARE(readFile(outside), QByteArray("mine"));
}

void tst_TransferWire::messagesInPiecesAreWhole_data()
{
    // One message of the sender's in two writes, each taken by a read of its own.
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("cut");
    const QByteArray header = "TBT^File^pieces.txt^12";
    QTest::newRow("identity") << QByteArray("UDT^MALLORY^EVILPC^OTHERS^Mal^MALE^") << 14;
    QTest::newRow("transfer header in its count") << QByteArray("TRS^1.2.3.4^1^12") << 12;
    QTest::newRow("transfer header in its total") << QByteArray("TRS^1.2.3.4^1^12") << 15;
    QTest::newRow("item header in its kind") << header << 6;
    QTest::newRow("item header in its name") << header << 13;
    QTest::newRow("item header in its size") << header << int(header.size() - 1);
    QTest::newRow("item header after a caret of its name")
        << QByteArray("TBT^File^pie^12^ces.txt^12") << 15;
}

void tst_TransferWire::messagesInPiecesAreWhole()
{
    QFETCH(QByteArray, message);
    QFETCH(int, cut);
    // No pause of the sender's makes a message whole here: only its rest.
    mHost->timing.settleMs = 10 * 60 * 1000;
    ScriptedSender sender(5);
    QVERIFY(sender.connectTo(*mHost));
    const QPointer<ReceiveSession> session = mHost->first();
    const QByteArray header = message.startsWith("TBT") ? message : "TBT^File^pieces.txt^12";
    const QByteArrayList dialogue{"UDT^MALLORY^EVILPC^OTHERS^Mal^MALE^", "TRS^1.2.3.4^1^12",
                                  header};
    const QByteArrayList answers{"ACT", "RQH", ""};
    for (qsizetype i = 0; i < dialogue.size(); ++i) {
        if (dialogue[i] == message) {
            QVERIFY(sendApart(sender, session, message.left(cut)));
            sender.send(message.mid(cut));
        } else {
            sender.send(dialogue[i]);
        }
        if (!answers[i].isEmpty())
            QVERIFY(sender.expect(answers[i]));
    }
    // A header cut after its size had begun is offered at once; its rest
    // follows before the user can answer.
    const QString name = header.contains("pie^12") ? "pie^12^ces.txt" : "pieces.txt";
    QTRY_VERIFY_WITH_TIMEOUT(mHost->offer() && mHost->offer()->itemName() == name &&
                                 mHost->offer()->itemSize() == 12,
                             5000);
    mHost->offer()->acceptOffer();
    QVERIFY(sender.expect("RQD"));
    sender.send("twelve bytes");
    QVERIFY(sender.expect("CSE"));
    QCOMPARE(sender.received, QByteArray("UDTACTRQHRQDCSE"));
    QCOMPARE(readFile(mB->receivedFolder() + QLatin1Char('/') + name), QByteArray("twelve bytes"));
}

void tst_TransferWire::wholeHeadersAreTakenWithoutAPause_data()
{
    // The dialogue of one item, each message in one write as a sender makes
    // it; where the item header comes in two writes, the cut.
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("cut"); // 0: whole
    QTest::newRow("file") << QByteArray("File") << 0;
    QTest::newRow("contact") << QByteArray("Contact") << 0;
    QTest::newRow("contact, header cut in its name") << QByteArray("Contact") << 16;
    QTest::newRow("contact, header cut before its size") << QByteArray("Contact") << 21;
}

void tst_TransferWire::wholeHeadersAreTakenWithoutAPause()
{
    QFETCH(QByteArray, kind);
    QFETCH(int, cut);
    // A pause of the sender's would take minutes: the dialogue runs on what
    // the messages themselves show.
    mHost->timing.settleMs = 10 * 60 * 1000;
    knowUser(5, QStringLiteral("ANN"));
    ScriptedSender sender(5);
    QVERIFY(sender.connectTo(*mHost));
    const QPointer<ReceiveSession> session = mHost->first();
    sender.send("UDT^ANN^PC5^OTHERS^Ann^FEMALE^");
    QVERIFY(sender.expect("ACT"));
    sender.send("TRS^" + sender.ip().toLatin1() + "^1^12");
    QVERIFY(sender.expect("RQH"));
    const QByteArray header = "TBT^" + kind + "^card.vcf^12";
    if (cut > 0) {
        QVERIFY(sendApart(sender, session, header.left(cut)));
        QVERIFY(!sender.received.contains("RQD"));
    }
    sender.send(header.mid(cut));
    if (kind == "File") {
        QTRY_VERIFY_WITH_TIMEOUT(mHost->offer(), 5000);
        mHost->offer()->acceptOffer();
    }
    QVERIFY(sender.expect("RQD"));
    sender.send("twelve bytes");
    QVERIFY(sender.expect("CSE"));
    QCOMPARE(sender.received, QByteArray("UDTACTRQHRQDCSE"));
    if (kind == "File")
        QCOMPARE(readFile(mB->receivedFolder() + QStringLiteral("/card.vcf")),
                 QByteArray("twelve bytes"));
    else
        QTRY_COMPARE_WITH_TIMEOUT(mB->store.items, QStringList{"Contact:twelve bytes"}, 5000);
}

void tst_TransferWire::dataIsCountedNeverTakenForACode_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("QUT") << QByteArray("QUT and more");
    // Nothing follows a cancel: these letters with more behind them are data.
    QTest::newRow("BRK") << QByteArray("BRK and more");
    QTest::newRow("TBT") << QByteArray("TBT^File^x^1");
    QTest::newRow("UDT") << QByteArray("UDT^A^B^C^D^E^");
}

void tst_TransferWire::dataIsCountedNeverTakenForACode()
{
    QFETCH(QByteArray, data);
    ScriptedSender sender(5);
    QVERIFY(offerAndAccept(sender, "codes.txt", data.size()));
    sender.send(data);
    QVERIFY(sender.expect("CSE"));
    sender.send("QUT");
    QTRY_COMPARE_WITH_TIMEOUT(mHost->done, QStringList{"codes.txt"}, 5000);
    QCOMPARE(readFile(mB->receivedFolder() + QStringLiteral("/codes.txt")), data);
}

void tst_TransferWire::cancelAmongDataEndsAtOnce_data()
{
    // The sender's bytes in two writes; the second ends in "BRK". The
    // receiver has taken the first write before the second is sent. The
    // sender then goes, as every sender does after its cancel, or stays
    // silent.
    QTest::addColumn<int>("firstWrite");
    QTest::addColumn<int>("dataBeforeBreak"); // in the second write
    QTest::addColumn<bool>("senderCloses");
    QTest::newRow("before the first block") << 0 << 0 << true;
    QTest::newRow("after two whole blocks") << 8000 << 0 << true;
    QTest::newRow("two whole blocks in the same read") << 0 << 8000 << true;
    QTest::newRow("tail of a block in the same read") << 6000 << 2000 << true;
    QTest::newRow("four bytes short of the end") << 39996 << 0 << true;
    QTest::newRow("after a block, the sender silent") << 4000 << 0 << false;
    QTest::newRow("four bytes short of the end, the sender silent") << 39996 << 0 << false;
}

void tst_TransferWire::cancelAmongDataEndsAtOnce()
{
    QFETCH(int, firstWrite);
    QFETCH(int, dataBeforeBreak);
    QFETCH(bool, senderCloses);
    const QByteArray bytes = patternBytes(40000);
    ScriptedSender sender(5);
    QVERIFY(offerAndAccept(sender, "cancelled.bin", bytes.size()));
    QPointer<ReceiveSession> session = mHost->first();
    QVERIFY(session);
    session->idleWatch().setInterval(300);
    if (firstWrite > 0) {
        sender.send(bytes.left(firstWrite));
        const QString part =
            mB->receivedFolder() + QStringLiteral("/cancelled.bin") + ReceivedFile::PartSuffix();
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(part).size(), qint64(firstWrite), 5000);
    }
    sender.send(bytes.mid(firstWrite, dataBeforeBreak) + "BRK");
    if (senderCloses)
        sender.socket->disconnectFromHost();
    // The receiver ends once the sender has gone, or kept silent on his
    // turn, and says nothing.
    QTRY_VERIFY_WITH_TIMEOUT(session.isNull(), 5000);
    QVERIFY(sender.closed());
    QVERIFY(!sender.received.contains("CSE"));
    QCOMPARE(mB->receivedFiles(), QStringList());
    QVERIFY(mB->copy->prompt().shown().isEmpty());
}

void tst_TransferWire::fileEndingInBreakArrives_data()
{
    // A file whose last block is "BRK", which comes in a read of its own.
    QTest::addColumn<int>("size");
    QTest::newRow("the file BRK") << 3;
    QTest::newRow("one block and BRK") << 4003;
    QTest::newRow("ten blocks and BRK") << 40003;
}

void tst_TransferWire::fileEndingInBreakArrives()
{
    QFETCH(int, size);
    const QByteArray bytes = patternBytes(size - 3) + "BRK";
    ScriptedSender sender(5);
    QVERIFY(offerAndAccept(sender, "ends.bin", bytes.size()));
    if (size > 3) {
        sender.send(bytes.left(size - 3));
        const QString part =
            mB->receivedFolder() + QStringLiteral("/ends.bin") + ReceivedFile::PartSuffix();
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(part).size(), qint64(size - 3), 5000);
    }
    sender.send("BRK");
    QVERIFY(sender.expect("CSE"));
    sender.send("QUT");
    QTRY_COMPARE_WITH_TIMEOUT(mHost->done, QStringList{"ends.bin"}, 5000);
    QCOMPARE(readFile(mB->receivedFolder() + QStringLiteral("/ends.bin")), bytes);
}

void tst_TransferWire::lettersOfACancelWaitForTheRest_data()
{
    // A block, then the start of a "BRK" at the start of the next block; the
    // rest comes in a later read.
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("cancel");
    const QByteArray block = patternBytes(4000);
    QTest::newRow("B, then RK") << block + "B" << QByteArray("RK") << true;
    QTest::newRow("BR, then K") << block + "BR" << QByteArray("K") << true;
    QTest::newRow("BR, then K and more data") << block + "BR"
                                              << "K" + patternBytes(100) << false;
}

void tst_TransferWire::lettersOfACancelWaitForTheRest()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, cancel);
    const QByteArray bytes = first + second;
    ScriptedSender sender(5);
    QVERIFY(offerAndAccept(sender, "apart.bin", cancel ? 40000 : bytes.size()));
    QPointer<ReceiveSession> session = mHost->first();
    sender.send(first);
    // The block is written; the letters wait for what follows them.
    const QString part =
        mB->receivedFolder() + QStringLiteral("/apart.bin") + ReceivedFile::PartSuffix();
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(part).size(), qint64(4000), 5000);
    sender.send(second);
    if (cancel) {
        sender.socket->disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT(session.isNull(), 5000);
        QVERIFY(!sender.received.contains("CSE"));
        QCOMPARE(mB->receivedFiles(), QStringList());
        return;
    }
    QVERIFY(sender.expect("CSE"));
    QCOMPARE(readFile(mB->receivedFolder() + QStringLiteral("/apart.bin")), bytes);
}

void tst_TransferWire::breakLettersInTheFileArrive_data()
{
    // The letters of a cancel in the file, in writes that split it so that a
    // read ends, or is all, at those letters. The sender cancels only where a
    // block ends, so inside a block, with more of the file due, they are the
    // file's own however the reads fall; where a block begins they are held
    // until the rest comes.
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<QList<int>>("at"); // where the letters stand in the file
    QTest::addColumn<QByteArray>("letters");
    const QList<int> blockStarts{0, 4000, 8000};
    QTest::newRow("blocks starting with BRK: 4003, 4000, then the rest")
        << QList<int>{4003, 4000, 3997} << blockStarts << QByteArray("BRK");
    QTest::newRow("blocks starting with BRK: a block, BRK alone, then the rest")
        << QList<int>{4000, 3, 7997} << blockStarts << QByteArray("BRK");
    QTest::newRow("BRK alone, inside the first block")
        << QList<int>{1000, 3, 2997} << QList<int>{1000} << QByteArray("BRK");
    QTest::newRow("BRK alone, inside the second block")
        << QList<int>{5000, 3, 4000} << QList<int>{5000} << QByteArray("BRK");
    QTest::newRow("BRK and more, inside a block")
        << QList<int>{1000, 500, 2500} << QList<int>{1000} << QByteArray("BRK");
    QTest::newRow("BR alone, inside a block")
        << QList<int>{1000, 2, 2998} << QList<int>{1000} << QByteArray("BR");
}

void tst_TransferWire::breakLettersInTheFileArrive()
{
    QFETCH(QList<int>, writes);
    QFETCH(QList<int>, at);
    QFETCH(QByteArray, letters);
    qint64 size = 0;
    for (int n : writes)
        size += n;
    QByteArray bytes = patternBytes(size);
    for (int where : at)
        bytes.replace(where, letters.size(), letters);
    ScriptedSender sender(5);
    QVERIFY(offerAndAccept(sender, "letters.bin", bytes.size()));
    const QPointer<ReceiveSession> session = mHost->first();
    qint64 sent = 0;
    for (int n : writes) {
        QVERIFY(sendApart(sender, session, bytes.mid(sent, n)));
        sent += n;
        QVERIFY2(session, "the receiver ended on the letters of a cancel");
    }
    QVERIFY(sender.expect("CSE"));
    sender.send("QUT");
    QTRY_COMPARE_WITH_TIMEOUT(mHost->done, QStringList{"letters.bin"}, 5000);
    QCOMPARE(readFile(mB->receivedFolder() + QStringLiteral("/letters.bin")), bytes);
}

void tst_TransferWire::longNameFromAStrangerKeepsTheOfferWhole()
{
    const QByteArray name = QByteArray(180, 'n') + ".txt";
    ScriptedSender sender(5);
    QVERIFY(sender.openTransfer(*mB));
    sender.send("TBT^File^" + name + "^4");
    QTRY_VERIFY_WITH_TIMEOUT(mB->offer(), 5000);
    frmReceive *offer = mB->offer();
    // A sender nobody knows is named by his address, never by an empty name.
    QCOMPARE(offer->windowTitle(), "Receiving from " + sender.ip() + " - Velmora");
    // The window keeps its own width; the name is shortened, whole in the tip.
    QCOMPARE(offer->width(), 420);
    for (QWidget *part :
         {static_cast<QWidget *>(offer->lblTransferMsg), static_cast<QWidget *>(offer->cmdCancel)})
        QVERIFY(offer->rect().contains(part->geometry()));
    const QString shown = offer->lblTransferMsg->text();
    QVERIFY(shown.startsWith("Receiving file nnn") && shown.endsWith(".txt"));
    QVERIFY(shown.contains(QChar(0x2026)));
    QCOMPARE(offer->lblTransferMsg->toolTip(), "Receiving file " + QString::fromLatin1(name));
    QVERIFY(offer->lblTransferMsg->fontMetrics().horizontalAdvance(shown) <=
            offer->lblTransferMsg->width());
}

void tst_TransferWire::shortStreamIsReportedIncomplete()
{
    ScriptedSender sender(5);
    QVERIFY(offerAndAccept(sender, "short.txt", 100));
    sender.send(QByteArray(50, 'x') + "QUT");
    sender.socket->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(mB->copy->prompt().texts(),
                              QStringList{"File : short.txt was not received completely!"}, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(mHost->live(), 0, 5000);
    QCOMPARE(mB->receivedFiles(), QStringList());
    QVERIFY(!sender.received.contains("CSE"));
}

void tst_TransferWire::badHeadersCloseTheWindow_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("size of 2 GiB") << QByteArray("TBT^File^big.iso^2147483648");
    QTest::newRow("size beyond 64 bits") << QByteArray("TBT^File^big.iso^99999999999999999999999");
    QTest::newRow("negative size") << QByteArray("TBT^File^x.txt^-5");
    QTest::newRow("size not a number") << QByteArray("TBT^File^x.txt^ten");
    QTest::newRow("huge contact") << QByteArray("TBT^Contact^c^2000000000");
    QTest::newRow("no size") << QByteArray("TBT^File");
}

void tst_TransferWire::badHeadersCloseTheWindow()
{
    QFETCH(QByteArray, header);
    ScriptedSender sender(5);
    QVERIFY(sender.openTransfer(*mHost));
    sender.send(header);
    QVERIFY(sender.closed());
    QTRY_COMPARE_WITH_TIMEOUT(mHost->live(), 0, 5000);
    QVERIFY(!sender.received.contains("RQD"));
    QVERIFY(mB->copy->prompt().shown().isEmpty());
}

void tst_TransferWire::knownAddressIsFilteredWhateverItDeclares()
{
    // A known user at the sender's address, refused by the filters.
    auto known = std::make_shared<clsUser>();
    known->HostIp = TestNetwork::address(5);
    known->setUsername(QStringLiteral("EVE"));
    known->setHostname(QStringLiteral("PC5"));
    known->GroupName = QStringLiteral("SALES");
    mB->ctx().Users.add(known->HostIp, known);
    UserOptForm(mB->ctx()).lsvFilterUsers.Add(QStringLiteral("EVE@PC5"), QStringLiteral("True"));
    // Another address: its declared names are the ones tested.
    UserOptForm(mB->ctx()).lsvFilterUsers.Add(QStringLiteral("MALLORY@EVILPC"),
                                              QStringLiteral("True"));

    ScriptedSender eve(5);
    QVERIFY(eve.connectTo(*mHost));
    eve.send("UDT^FRIEND^GOODPC^OTHERS^Friend^MALE^");
    QVERIFY(eve.expect("RST"));
    QVERIFY(eve.closed());

    ScriptedSender mallory(6);
    QVERIFY(mallory.connectTo(*mHost));
    mallory.send("UDT^MALLORY^EVILPC^OTHERS^Mal^MALE^");
    QVERIFY(mallory.expect("RST"));

    // Skipping the identity gets nothing past the filters.
    ScriptedSender skipper(7);
    QVERIFY(skipper.connectTo(*mHost));
    skipper.send("TRS^1.2.3.4^1^5");
    QVERIFY(skipper.closed());
    QVERIFY(!skipper.received.contains("RQH"));
    QTRY_COMPARE_WITH_TIMEOUT(mHost->live(), 0, 5000);
}

void tst_TransferWire::severalItemsArriveOnOneConnection()
{
    // The greeting pop-up program, so that its start can be seen.
    QFile popUp(mB->ctx().paths.shippedFolder + QStringLiteral("/shimra"));
    QVERIFY(popUp.open(QIODevice::WriteOnly));
    popUp.setPermissions(popUp.permissions() | QFile::ExeOwner);
    popUp.close();

    // Items are stored only for a known user.
    auto known = std::make_shared<clsUser>();
    known->HostIp = TestNetwork::address(5);
    known->setUsername(QStringLiteral("ANN"));
    known->setHostname(QStringLiteral("PC5"));
    mB->ctx().Users.add(known->HostIp, known);

    ScriptedSender addIn(5);
    QVERIFY(addIn.openTransfer(*mHost));
    const QList<QPair<QByteArray, QByteArray>> items{
        {"Contact", "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD"},
        {"Note", "Buy milk ^ eggs"},
        {"Fax", "dropped after CSE"},
        {"Message", "Subject: hi\r\n\r\nbody"},
    };
    int done = 0;
    for (const auto &[kind, text] : items) {
        QCOMPARE(addIn.received.count("CSE"), done);
        addIn.send("TBT^" + kind + "^item" + QByteArray::number(done) + ".eml^" +
                   QByteArray::number(text.size()));
        QVERIFY(addIn.expect("RQD"));
        // The content is sent in two pieces; the item completes on its count.
        addIn.send(text.left(5));
        addIn.send(text.mid(5));
        QVERIFY(addIn.expect("CSE"));
        ++done;
    }
    addIn.send("QUT");
    QTRY_COMPARE_WITH_TIMEOUT(mHost->live(), 0, 5000);
    QCOMPARE(mB->store.items,
             (QStringList{"Contact:BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD", "Note:Buy milk ^ eggs",
                          "Message:Subject: hi\r\n\r\nbody|" + addIn.ip()}));
    // The mail's temporary file is gone; no window was ever shown, only the
    // pop-up that names the last kind.
    QCOMPARE(QDir(mB->ctx().MailItemFolder).entryList(QDir::Files), QStringList());
    QVERIFY(mB->copy->prompt().shown().isEmpty());
    QTRY_VERIFY(!mB->ctx().PopUpLull->holding());
    QCOMPARE(mB->copy->launcher().started.size(), 1);
    QCOMPARE(mB->copy->launcher().started.first().arguments,
             QStringList{"Velmo<DE>Files<DE>Message"});
}

void tst_TransferWire::receiveWindowsAreBounded()
{
    // The last eight are colleagues, who have places of their own.
    for (int i = 24; i < 32; ++i)
        knowUser(10 + i, QStringLiteral("U%1").arg(i));
    std::vector<std::unique_ptr<ScriptedSender>> senders;
    for (int i = 0; i < 32; ++i) {
        senders.push_back(std::make_unique<ScriptedSender>(10 + i));
        QVERIFY(senders.back()->connectTo(*mB));
    }
    ScriptedSender oneTooMany(50);
    oneTooMany.attach(new QTcpSocket(&oneTooMany));
    oneTooMany.socket->bind(TestNetwork::hostAddress(50));
    oneTooMany.socket->connectToHost(mB->copy->address(), frmStart::kFtpPort);
    QVERIFY(oneTooMany.closed());
    QVERIFY(oneTooMany.received.isEmpty());
    QCOMPARE(mB->windows<frmReceive>().size(), 32);

    // A window that ends makes room again.
    senders.front()->send("BRK");
    QTRY_COMPARE_WITH_TIMEOUT(mB->windows<frmReceive>().size(), 31, 5000);
    ScriptedSender next(51);
    QVERIFY(next.connectTo(*mB));
}

namespace {

// Connects from the test's address host to the copy's transfer port; true
// when the copy greets, false when it turns the connection away.
bool greetedAt(ScriptedSender &sender, int host, TransferTestCopy &copy)
{
    sender.attach(new QTcpSocket(&sender));
    sender.socket->bind(TestNetwork::hostAddress(host));
    sender.socket->connectToHost(copy.copy->address(), frmStart::kFtpPort);
    return QTest::qWaitFor(
               [&] {
                   return sender.received.endsWith("UDT") ||
                          sender.socket->state() == QAbstractSocket::UnconnectedState;
               },
               5000) &&
           sender.received.endsWith("UDT");
}

} // namespace

void tst_TransferWire::onePeerHoldsFourUntilHisGoodbyesHaveCome()
{
    // Four files from one sender, each whole and confirmed, their windows
    // waiting for his goodbye.
    std::vector<std::unique_ptr<ScriptedSender>> four;
    for (int i = 0; i < ReceiveSlots::kMaxPerPeer; ++i) {
        auto sender = std::make_unique<ScriptedSender>(20);
        QVERIFY(sender->openTransfer(*mB));
        sender->send("TBT^File^part" + QByteArray::number(i) + ".txt^3");
        QTRY_VERIFY_WITH_TIMEOUT(mB->offer(), 5000);
        mB->offer()->cmdHide->click();
        QVERIFY(sender->expect("RQD"));
        sender->send("abc");
        QVERIFY(sender->expect("CSE"));
        four.push_back(std::move(sender));
    }
    // A fifth connection from him is turned away, a stranger's is not.
    ScriptedSender fifth(20);
    QVERIFY(!greetedAt(fifth, 20, *mB));
    ScriptedSender other(21);
    QVERIFY(greetedAt(other, 21, *mB));

    // His goodbyes reach this machine, and his next connection right behind
    // them, before the copy has looked at either: the goodbyes are read first.
    for (auto &sender : four)
        sender->send("QUT");
    ScriptedSender next(20);
    next.attach(new QTcpSocket(&next));
    next.socket->bind(TestNetwork::hostAddress(20));
    next.socket->connectToHost(mB->copy->address(), frmStart::kFtpPort);
    QVERIFY(next.socket->waitForConnected(5000));
    QVERIFY(mB->ctx().startForm->wnsFtp()->waitForNewConnection(5000));
    QVERIFY(next.expect("UDT"));
    for (int i = 0; i < ReceiveSlots::kMaxPerPeer; ++i)
        QCOMPARE(readFile(mB->receivedFolder() + "/part" + QString::number(i) + ".txt"), "abc");
}

void tst_TransferWire::knownUsersKeepRoomWhateverStrangersHold()
{
    knowUser(5, QStringLiteral("ANN"));
    // Eight addresses nobody knows, four connections each.
    std::vector<std::unique_ptr<ScriptedSender>> strangers;
    int greeted = 0;
    for (int host = 10; host < 18; ++host) {
        for (int i = 0; i < ReceiveSlots::kMaxPerPeer; ++i) {
            strangers.push_back(std::make_unique<ScriptedSender>(host));
            greeted += greetedAt(*strangers.back(), host, *mB);
        }
    }
    QCOMPARE(greeted, ReceiveSlots::kMaxSlots - ReceiveSlots::kKeptForKnown);
    // The colleague is greeted while they hold their share.
    std::vector<std::unique_ptr<ScriptedSender>> ann;
    for (int i = 0; i < ReceiveSlots::kMaxPerPeer; ++i) {
        ann.push_back(std::make_unique<ScriptedSender>(5));
        QVERIFY(greetedAt(*ann.back(), 5, *mB));
    }
    QCOMPARE(mB->windows<frmReceive>().size(), ReceiveSlots::kMaxSlots - 4);
}

void tst_TransferWire::strangersCannotHoldTheSlots_data()
{
    // What each of eight strangers does on each of his four connections after
    // announcing a transfer, and again every 100 ms.
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QByteArray>("drip");
    QTest::newRow("junk after an item without a kind")
        << QByteArray("TBT^^junk^100000") << QByteArray(600, 'j');
    QTest::newRow("his identity, never an item")
        << QByteArray() << QByteArray("UDT^EVE^EVEPC^OTHERS^Eve^MALE^");
    QTest::newRow("files offered, never answered")
        << QByteArray("TBT^File^offered.txt^1000") << QByteArray();
}

void tst_TransferWire::strangersCannotHoldTheSlots()
{
    QFETCH(QByteArray, item);
    QFETCH(QByteArray, drip);
    ReceiveIdleWatch::Limits &limits = mB->transfer->receiveLimits();
    limits.idleMs = 500;
    limits.itemMs = 1000;
    limits.answerMs = 1000;
    std::vector<std::unique_ptr<ScriptedSender>> strangers;
    for (int host = 10; host < 18; ++host) {
        for (int i = 0; i < ReceiveSlots::kMaxPerPeer; ++i) {
            auto sender = std::make_unique<ScriptedSender>(host);
            if (!greetedAt(*sender, host, *mB))
                continue;
            sender->send("UDT^EVE^EVEPC^OTHERS^Eve^MALE^");
            QVERIFY(sender->expect("ACT"));
            sender->send("TRS^1.2.3.4^1^1000");
            QVERIFY(sender->expect("RQH"));
            sender->send(item);
            strangers.push_back(std::move(sender));
        }
    }
    // The first may be gone before the last come, which then take their places.
    QVERIFY(int(strangers.size()) >= ReceiveSlots::kMaxSlots - ReceiveSlots::kKeptForKnown);
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        for (auto &s : strangers) {
            if (!drip.isEmpty() && s->socket->state() == QAbstractSocket::ConnectedState)
                s->send(drip);
        }
    });
    tick.start(100);
    // Each is closed within the limits, however busy he keeps his connection.
    for (auto &s : strangers)
        QVERIFY(s->closed(10000));
    tick.stop();
    // Their places are free again, also where a window stays to say what came of it.
    ScriptedSender next(18);
    QVERIFY(greetedAt(next, 18, *mB));
    if (item.startsWith("TBT^File")) {
        for (auto &s : strangers)
            QVERIFY(s->received.endsWith("BRK"));
        const QList<frmReceive *> windows = mB->windows<frmReceive>();
        QCOMPARE(windows.size(), int(strangers.size()) + 1);
        for (frmReceive *w : windows) {
            if (w->session().itemName().isEmpty())
                continue;
            QCOMPARE(w->lblTransferMsg->text(), "File : offered.txt was not accepted in time.");
            QCOMPARE(w->lblSize->text(), "Ask the sender to send it again.");
            QVERIFY(!w->cmdHide->isVisible());
            QCOMPARE(w->cmdCancel->text(), QStringLiteral("&Close"));
        }
    }
}

void tst_TransferWire::silentSenderIsClosed()
{
    // Silent before saying who he is.
    ScriptedSender silent(5);
    QVERIFY(silent.connectTo(*mHost));
    QCOMPARE(mHost->live(), 1);
    mHost->first()->idleWatch().setInterval(100);
    QVERIFY(silent.closed());
    QTRY_COMPARE_WITH_TIMEOUT(mHost->live(), 0, 5000);

    // Silent between the blocks of an accepted file: the user hears of it.
    ScriptedSender stalled(6);
    QVERIFY(offerAndAccept(stalled, "stalled.txt", 100));
    mHost->first()->idleWatch().setInterval(100);
    stalled.send(QByteArray(50, 'x'));
    QVERIFY(stalled.closed());
    QTRY_COMPARE_WITH_TIMEOUT(mB->copy->prompt().texts(),
                              QStringList{"File : stalled.txt was not received completely!"}, 5000);
    QCOMPARE(mB->receivedFiles(), QStringList());
}

void tst_TransferWire::progressNotReadsKeepsASenderOn_data()
{
    // Bytes at a steady rate against a watch of a second that wants 1 KB.
    // The rate is kept by the clock, not by the count of ticks: a busy
    // machine that holds the test's thread back delays ticks, not bytes.
    QTest::addColumn<int>("bytesPerSecond");
    QTest::addColumn<bool>("closed");
    QTest::newRow("a trickle of reads") << 500 << true;
    QTest::newRow("steady progress") << 10000 << false;
}

void tst_TransferWire::progressNotReadsKeepsASenderOn()
{
    QFETCH(int, bytesPerSecond);
    QFETCH(bool, closed);
    ScriptedSender sender(5);
    const int size = 40000;
    QVERIFY(offerAndAccept(sender, "slow.bin", size));
    QPointer<ReceiveSession> session = mHost->first();
    session->idleWatch().setInterval(1000);
    int sent = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        const int due = int(std::min<qint64>(size, clock.elapsed() * bytesPerSecond / 1000));
        if (due > sent && sender.socket->state() == QAbstractSocket::ConnectedState) {
            sender.send(QByteArray(due - sent, 's'));
            sent = due;
        }
    });
    tick.start(20);
    if (closed) {
        QVERIFY(sender.closed());
        QVERIFY(session.isNull());
        QCOMPARE(mB->copy->prompt().texts(),
                 QStringList{"File : slow.bin was not received completely!"});
    } else {
        QVERIFY(sender.expect("CSE", 20000));
        QCOMPARE(readFile(mB->receivedFolder() + QStringLiteral("/slow.bin")).size(), size);
    }
}

void tst_TransferWire::senderStoresWithinHisShare()
{
    knowUser(5, QStringLiteral("ANN"));
    ReceiveQuota::Limits limits;
    limits.filesPerConnection = 3;
    limits.filesPerHour = 5;
    QVERIFY(hostWithin(limits));
    // Notes, one file each, then a book of cards, one file per card: what the
    // store receives and whether the copy confirms each.
    const auto sendItems = [&](const QList<QByteArray> &kinds) {
        ScriptedSender addIn(5);
        QByteArrayList answers;
        if (!addIn.openTransfer(*mHost))
            return answers;
        for (const QByteArray &kind : kinds) {
            const QByteArray text = kind == "Contact" ? QByteArray("0|a\x81"
                                                                   "0|b")
                                                      : "0|note";
            addIn.received.clear();
            addIn.send("TBT^" + kind + "^i^" + QByteArray::number(text.size()));
            if (!QTest::qWaitFor([&] { return addIn.received.size() >= 3; }, 5000))
                break;
            if (addIn.received != "RQD") {
                answers << addIn.received;
                break;
            }
            addIn.received.clear();
            addIn.send(text);
            if (!QTest::qWaitFor([&] { return addIn.received.size() >= 3; }, 5000))
                break;
            answers << addIn.received;
        }
        addIn.closed();
        return answers;
    };
    // Past three files on one connection the item is refused.
    QCOMPARE(sendItems({"Note", "Note", "Note", "Note"}),
             (QByteArrayList{"CSE", "CSE", "CSE", "BRK"}));
    QCOMPARE(mB->copy->prompt().texts().size(), 1);
    QVERIFY(mB->copy->prompt().texts().first().contains("stores from one sender"));
    // A new connection: two cards come to the five of the hour; then nothing more.
    QCOMPARE(sendItems({"Contact", "Note"}), (QByteArrayList{"CSE", "BRK"}));
    QCOMPARE(mB->store.items.size(), 4);
    // The user was told once in the hour.
    QCOMPARE(mB->copy->prompt().texts().size(), 1);
}

void tst_TransferWire::allSendersTogetherStoreWithinAShare()
{
    ReceiveQuota::Limits limits;
    limits.filesPerHour = 3;
    limits.filesPerHourAll = 5;
    QVERIFY(hostWithin(limits));
    // One note each from three colleagues' addresses, each within his own share.
    const auto notes = [&](int host, int count) {
        ScriptedSender addIn(host);
        QByteArrayList answers;
        if (!addIn.openTransfer(*mHost))
            return answers;
        for (int i = 0; i < count; ++i) {
            addIn.received.clear();
            addIn.send("TBT^Note^n^6");
            if (!QTest::qWaitFor([&] { return addIn.received.size() >= 3; }, 5000) ||
                addIn.received != "RQD") {
                answers << addIn.received;
                break;
            }
            addIn.received.clear();
            addIn.send("0|note");
            if (!QTest::qWaitFor([&] { return addIn.received.size() >= 3; }, 5000))
                break;
            answers << addIn.received;
        }
        return answers;
    };
    for (int host : {5, 6, 7})
        knowUser(host, QStringLiteral("U%1").arg(host));
    QCOMPARE(notes(5, 3), (QByteArrayList{"CSE", "CSE", "CSE"}));
    QCOMPARE(notes(6, 3), (QByteArrayList{"CSE", "CSE", "BRK"}));
    QCOMPARE(notes(7, 1), QByteArrayList{"BRK"});
    QCOMPARE(mB->store.items.size(), 5);
    // Told once, in words that do not blame the last sender alone.
    QCOMPARE(mB->copy->prompt().texts(),
             QStringList{"Items from U6@pc6 were refused: this copy has stored as much as it "
                         "stores unasked in an hour from all senders together."});
    // An hour later there is room again.
    mB->copy->clock().advanceSeconds(60 * 60);
    QCOMPARE(notes(7, 1), QByteArrayList{"CSE"});
}

void tst_TransferWire::fullDiskIsToldToUserAndSender()
{
    // A file system with 64 KB left: every write past it fails.
    rlimit before{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 64 * 1024;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const auto restore = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
    });
    ScriptedSender sender(5);
    QVERIFY(offerAndAccept(sender, "big.bin", 200000));
    sender.send(patternBytes(200000));
    QVERIFY(sender.expect("BRK"));
    QVERIFY(sender.closed());
    QTRY_COMPARE_WITH_TIMEOUT(mHost->live(), 0, 5000);
    QCOMPARE(mB->receivedFiles(), QStringList());
    QCOMPARE(mB->copy->prompt().texts(),
             QStringList{"File : big.bin could not be written to Received files (is the disk "
                         "full?). The transfer was stopped."});
}

// A scripted receiver on the transfer port of an address of its own.
class ScriptedReceiver : public ScriptedPeer
{
public:
    explicit ScriptedReceiver(int host)
        : address(TestNetwork::hostAddress(host))
    {
        server.listen(address, frmStart::kFtpPort);
        connect(&server, &QTcpServer::newConnection, this,
                [this] { attach(server.nextPendingConnection()); });
    }
    bool connected(int ms = 5000)
    {
        return QTest::qWaitFor([&] { return socket != nullptr; }, ms);
    }
    QHostAddress address;
    QTcpServer server;
};

void tst_TransferWire::senderSpeaksTheDialogue()
{
    ScriptedReceiver peer(6);
    QVERIFY(peer.server.isListening());
    const QString folder = mB->copy->root();
    const QByteArray bytes = patternBytes(8001);
    QVERIFY(writeFile(folder + QStringLiteral("/a^b.bin"), bytes));
    SendSession session(mB->ctx());
    session.start(peer.address.toString(), QStringLiteral("PEER"), QStringLiteral("File"),
                  QStringLiteral("File^a^b.bin^") + folder);
    QVERIFY(peer.connected());
    peer.send("UDT");
    QVERIFY(peer.expect("^"));
    QCOMPARE(peer.received, QByteArray("UDT^BOB^PC3^OTHERS^^MALE^"));
    peer.received.clear();
    peer.send("ACT");
    QVERIFY(peer.expect("^8001"));
    QCOMPARE(peer.received, "TRS^" + mB->ip().toLatin1() + "^1^8001");
    peer.received.clear();
    peer.send("RQH");
    QVERIFY(peer.expect("^8001"));
    QCOMPARE(peer.received, QByteArray("TBT^File^a^b.bin^8001"));
    peer.received.clear();
    peer.send("RQD");
    QTRY_COMPARE_WITH_TIMEOUT(peer.received.size(), bytes.size(), 5000);
    QCOMPARE(peer.received, bytes);
    peer.received.clear();
    peer.send("CSE");
    QVERIFY(peer.expect("QUT"));
    QVERIFY(peer.closed());
    QCOMPARE(peer.received, QByteArray("QUT"));
    QVERIFY(session.ended());
    QVERIFY(mB->copy->prompt().shown().isEmpty());
}

namespace {

// A file of size bytes in folder, offered to peer, accepted and its header
// asked for: the next "RQD" starts its bytes.
bool offerBigFileAndBeAskedForIt(ScriptedReceiver &peer, SendSession &session,
                                 const QString &folder, int size)
{
    const QByteArray bytes = QByteArray::number(size);
    if (!writeFile(folder + QStringLiteral("/big.bin"), patternBytes(size)))
        return false;
    session.start(peer.address.toString(), QStringLiteral("PEER"), QStringLiteral("File"),
                  QStringLiteral("File^big.bin^") + folder);
    if (!peer.connected())
        return false;
    peer.send("UDT");
    if (!peer.expect("^"))
        return false;
    peer.send("ACT");
    if (!peer.expect("^" + bytes))
        return false;
    peer.received.clear();
    peer.send("RQH");
    return peer.expect("TBT^File^big.bin^" + bytes);
}

} // namespace

void tst_TransferWire::senderCancelFollowsWholeBlocks()
{
    ScriptedReceiver peer(6);
    SendSession session(mB->ctx());
    QVERIFY(offerBigFileAndBeAskedForIt(peer, session, mB->copy->root(), 10 * 1000 * 1000));
    peer.received.clear();
    peer.send("RQD");
    QVERIFY(QTest::qWaitFor([&] { return peer.received.size() >= 100000; }, 5000));
    // The receiver stops reading: the system's buffers fill and the sender
    // stands still, with only what the system holds on its way.
    peer.socket->setReadBufferSize(64 * 1024);
    QObject::disconnect(peer.socket, &QTcpSocket::readyRead, &peer, nullptr);
    qint64 handedOver = -1;
    QElapsedTimer still;
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (session.itemBytesSent() != handedOver) {
                handedOver = session.itemBytesSent();
                still.start();
            }
            return still.elapsed() > 300;
        },
        10000));
    QVERIFY(handedOver < 10 * 1000 * 1000);
    session.cancel();
    QVERIFY(session.ended());
    QByteArray all = peer.received;
    peer.socket->setReadBufferSize(0);
    QVERIFY(QTest::qWaitFor(
        [&] {
            all += peer.socket->readAll();
            return all.endsWith("BRK") && peer.socket->state() != QAbstractSocket::ConnectedState;
        },
        10000));
    // The cancel follows the end of the block in progress, and nothing else.
    const qint64 data = all.size() - 3;
    QCOMPARE(data % 4000, 0);
    QVERIFY2(data >= handedOver && data < handedOver + 4000,
             qPrintable(QStringLiteral("%1 after %2").arg(data).arg(handedOver)));
    QCOMPARE(all.first(data), patternBytes(data));
}

void tst_TransferWire::unreadableFileEndsWithBreak()
{
    ScriptedReceiver peer(6);
    const QString path = mB->copy->root() + QStringLiteral("/shrinks.bin");
    QVERIFY(writeFile(path, patternBytes(9000)));
    SendSession session(mB->ctx());
    session.start(peer.address.toString(), QStringLiteral("PEER"), QStringLiteral("File"),
                  QStringLiteral("File^shrinks.bin^") + mB->copy->root());
    QVERIFY(peer.connected());
    peer.send("UDT");
    QVERIFY(peer.expect("^"));
    peer.send("ACT");
    QVERIFY(peer.expect("^9000"));
    peer.send("RQH");
    QVERIFY(peer.expect("TBT^File^shrinks.bin^9000"));
    // The file loses its end after it was announced.
    QVERIFY(QFile::resize(path, 5000));
    peer.received.clear();
    peer.send("RQD");
    QVERIFY(peer.closed());
    QVERIFY(peer.received.endsWith("BRK"));
    QVERIFY(!peer.received.contains("QUT"));
    QCOMPARE(mB->copy->prompt().texts(),
             QStringList{"File : shrinks.bin could not be read. The transfer was stopped."});
}

namespace {

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

} // namespace

void tst_TransferWire::receiversCancelComesBeforeHisReset()
{
    ScriptedReceiver peer(6);
    SendSession session(mB->ctx());
    QVERIFY(offerBigFileAndBeAskedForIt(peer, session, mB->copy->root(), 20 * 1000 * 1000));
    peer.send("RQD");
    QVERIFY(QTest::qWaitFor([&] { return peer.received.size() >= 100000; }, 5000));
    const int withFileSender = threadCount();

    // The receiver cancels and goes with the sender's bytes unread: his system
    // resets the connection right behind the "BRK".
    const int senderSocket = int(session.socket()->socketDescriptor());
    peer.socket->setReadBufferSize(64 * 1024);
    QObject::disconnect(peer.socket, &QTcpSocket::readyRead, &peer, nullptr);
    peer.send("BRK");
    const linger reset{1, 0};
    QVERIFY(setsockopt(int(peer.socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                       sizeof reset) == 0);
    peer.socket->abort();
    // Both reach the sender before his window's thread looks: the reset on the
    // connection, and the file sender's report of it, which is posted ahead
    // of the socket's news.
    QElapsedTimer waited;
    waited.start();
    pollfd broken{senderSocket, POLLIN, 0};
    while (!(broken.revents & (POLLERR | POLLHUP)) && waited.elapsed() < 5000)
        QVERIFY(::poll(&broken, 1, 100) >= 0);
    QVERIFY(broken.revents & (POLLERR | POLLHUP));
    while (threadCount() >= withFileSender && waited.elapsed() < 5000)
        std::this_thread::yield();
    QVERIFY(threadCount() < withFileSender);

    QTRY_VERIFY_WITH_TIMEOUT(session.ended(), 5000);
    QCOMPARE(mB->copy->prompt().texts(), QStringList{" has canceled receiving of file : big.bin"});
    QCOMPARE(mB->copy->prompt().shown().first().title, QStringLiteral("File Transfer"));
}

void tst_TransferWire::receiverWithBytesUnreadEndsAfterHisCancel()
{
    ScriptedSender sender(5);
    QVERIFY(offerAndAccept(sender, "flood.bin", 10 * 1000 * 1000));
    const QPointer<ReceiveSession> session = mHost->first();
    QVERIFY(session && session->socket());
    // The sender's end, out of the socket object's hands: the test reads
    // what the system hands it, the end of the connection included.
    const int raw = ::dup(int(sender.socket->socketDescriptor()));
    QVERIFY(raw >= 0);
    const auto closeRaw = qScopeGuard([raw] { ::close(raw); });
    sender.socket->abort();
    const QByteArray bytes = patternBytes(64 * 1024);
    QCOMPARE(::send(raw, bytes.constData(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    // The user cancels with the sender's bytes unread, as the window does.
    pollfd unread{int(session->socket()->socketDescriptor()), POLLIN, 0};
    QCOMPARE(::poll(&unread, 1, 5000), 1);
    session->cancel();
    session->close();

    // The sender hears the cancel, then the end of the receiver's side; a
    // reset, which a lost segment of the "BRK" would not survive, never comes.
    QByteArray heard;
    int error = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            char got[4096];
            const ssize_t n = ::recv(raw, got, sizeof got, MSG_DONTWAIT);
            if (n > 0)
                heard.append(got, n);
            else if (n < 0 && errno != EAGAIN)
                error = errno;
            return n == 0 || error != 0;
        },
        10000));
    QCOMPARE(heard, QByteArray("BRK"));
    QCOMPARE(qt_error_string(error), qt_error_string(0));
}

void tst_TransferWire::pipeOrDeviceIsRefusedUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("/dev/zero") << "device";
}

void tst_TransferWire::pipeOrDeviceIsRefusedUntouched()
{
    QFETCH(QString, kind);
    ScriptedReceiver peer(6);
    QString folder = QStringLiteral("/dev");
    QString name = QStringLiteral("zero");
    if (kind == QLatin1String("fifo")) {
        folder = mB->copy->root();
        name = QStringLiteral("pipe");
        QVERIFY(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0600) ==
                0);
    }
    // Were the window's thread held by the pipe, a writer comes after a while
    // to let it go, and the test fails.
    std::optional<PipeRescue> rescue;
    if (kind == QLatin1String("fifo"))
        rescue.emplace(folder + QStringLiteral("/pipe"), std::chrono::milliseconds(5000));
    SendSession session(mB->ctx());
    session.start(peer.address.toString(), QStringLiteral("PEER"), QStringLiteral("File"),
                  QStringLiteral("File^") + name + QLatin1Char('^') + folder);
    if (rescue) {
        rescue->stop();
        QVERIFY(!rescue->rescued());
    }
    QVERIFY(session.ended());
    QCOMPARE(mB->copy->prompt().texts(),
             QStringList{"File : " + name +
                         " is not a regular file (a pipe or a device) and cannot be sent."});
    // Nobody was called.
    QVERIFY(!peer.connected(500));
}

VELMORA_TEST(tst_TransferWire)
#include "tst_TransferWire.moc"
