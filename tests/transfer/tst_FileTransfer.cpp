#include "TransferTestCopy.h"

#include "app/ProgramWindows.h"
#include "chat/ChatDialogs.h"
#include "chat/frmChat.h"
#include "core/ChatWindow.h"
#include "core/WindowRegistry.h"

#include "support/PipeRescue.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QProgressBar>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Two copies on their own loopback addresses send files through their real windows.
class tst_FileTransfer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filesArriveWholeAndByteIdentical_data();
    void filesArriveWholeAndByteIdentical();
    void longNameKeepsBothWindowsTheirWidth();
    void cancelMidTransferLeavesNoFile_data();
    void cancelMidTransferLeavesNoFile();
    void refusedSenderIsToldAndNothingIsOffered_data();
    void refusedSenderIsToldAndNothingIsOffered();
    void offlineCopyIsDeletedOnceDelivered_data();
    void offlineCopyIsDeletedOnceDelivered();
    void existingFileIsKeptAndProgramsOpenTheirFolder();
    void moveToTakesTheFileWhereTheUserChose();
    void fiveFilesFromOnePeerWithTheWindowsLeftOpen();
    void fileOfTwoGibibytesIsRefusedUpFront();
    void unreachableRecipientIsReported();
    void filesChosenAtOnceInTheChatAllArrive_data();
    void filesChosenAtOnceInTheChatAllArrive();
    void waitingSendSaysSoAndCancelsQuietly();
    void pipeOrDeviceInTheSendWindowIsRefused();
    void unansweredOfferIsWithdrawnAndTheSenderTold();
    void receiverThatKeepsHisEndOpenTakesEveryTurnAtOnce();
    void offerNobodyAnswersIsWithdrawnAndTheNextSendGoes();

private:
    // A sends the file at path to B; returns B's offer once it is shown.
    QPointer<frmReceive> sendToB(const QString &path, const QString &mode = QStringLiteral("File"));
    QString sourceFolder() const { return mA->copy->root() + QStringLiteral("/outgoing"); }

    std::unique_ptr<TransferTestCopy> mA;
    std::unique_ptr<TransferTestCopy> mB;
};

void tst_FileTransfer::init()
{
    mA = std::make_unique<TransferTestCopy>(2, "alice", QList<int>{3});
    mB = std::make_unique<TransferTestCopy>(3, "bob", QList<int>{2});
    QVERIFY(mA->started && mB->started);
    QTRY_VERIFY_WITH_TIMEOUT(mA->ctx().Users.count() == 2 && mB->ctx().Users.count() == 2, 5000);
    QVERIFY(QDir().mkpath(sourceFolder()));
}

void tst_FileTransfer::cleanup()
{
    mA.reset();
    mB.reset();
}

QPointer<frmReceive> tst_FileTransfer::sendToB(const QString &path, const QString &mode)
{
    const QFileInfo info(path);
    WindowRegistry::ShowSendWindow(
        mA->ctx(), QStringLiteral("BOB"), mB->ip(),
        QStringLiteral("File^") + info.fileName() + QLatin1Char('^') + info.path(), mode);
    if (!QTest::qWaitFor([&] { return mB->offer() != nullptr; }, 5000))
        return nullptr;
    return mB->offer();
}

void tst_FileTransfer::filesArriveWholeAndByteIdentical_data()
{
    QTest::addColumn<qint64>("size");
    // The file's last bytes, where they matter.
    QTest::addColumn<QByteArray>("ending");
    for (qint64 size : {0, 1, 3999, 4000, 4001, 50 * 1000 * 1000})
        QTest::addRow("%lld bytes", size) << size << QByteArray();
    // The letters of a cancel where a block begins, as the whole last block:
    // they are the file's, not the sender's.
    QTest::newRow("last block is BRK") << qint64(8003) << QByteArray("BRK");
    QTest::newRow("4000k+3 bytes") << qint64(4000 * 1000 + 3) << QByteArray("BRK");
    QTest::newRow("4000k+3 bytes, any ending") << qint64(4000 * 1000 + 3) << QByteArray();
}

void tst_FileTransfer::filesArriveWholeAndByteIdentical()
{
    QFETCH(qint64, size);
    QFETCH(QByteArray, ending);
    QByteArray bytes = patternBytes(size);
    bytes.replace(size - ending.size(), ending.size(), ending);
    const QString source = sourceFolder() + QStringLiteral("/report.bin");
    QVERIFY(writeFile(source, bytes));

    const QPointer<frmReceive> offer = sendToB(source);
    QVERIFY(offer);
    QVERIFY(offer->isVisible());
    QCOMPARE(offer->lblTransferMsg->text(), QStringLiteral("Receiving file report.bin"));
    // The bar follows a fast transfer at its own pace, but is full the moment the file is whole.
    int barAtArrival = -1;
    connect(&offer->session(), &ReceiveSession::fileArrived, this,
            [&] { barAtArrival = offer ? offer->pbrProgress->value() : -1; });
    const QList<frmSend *> sends = mA->windows<frmSend>();
    QCOMPARE(sends.size(), 1);
    const QPointer<frmSend> sending = sends.first();
    QVERIFY(sending->lblTransferMsg->text().startsWith(
        QStringLiteral("Sending file : report.bin\r\nWaiting for acceptance")));
    // The sender's bar, as its user last sees it before the window goes.
    int senderBar = sending->pbrProgress->value();
    connect(sending->pbrProgress, &QProgressBar::valueChanged, this,
            [&](int value) { senderBar = value; });
    offer->cmdHide->click();

    // A window that closed itself fails the row at once: it never comes back.
    const QString arrived = QStringLiteral("File : report.bin received successfully!");
    QTRY_VERIFY_WITH_TIMEOUT(!offer || statusOf(offer) == arrived, 30000);
    QCOMPARE(statusOf(offer), arrived);
    QCOMPARE(readFile(mB->receivedFolder() + QStringLiteral("/report.bin")), bytes);
    QCOMPARE(barAtArrival, size > 0 ? 100 : 0);
    QCOMPARE(mB->receivedFiles(), QStringList{QStringLiteral("report.bin")});
    QCOMPARE(offer->cmdHide->text(), QStringLiteral("Open &Folder"));
    QVERIFY(!(QFile::permissions(mB->receivedFolder() + QStringLiteral("/report.bin")) &
              (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser)));
    // The sender's window has gone once the receiver confirmed.
    QTRY_VERIFY_WITH_TIMEOUT(mA->windows<frmSend>().isEmpty(), 5000);
    // Its bar was full once the file was whole; an empty file never moves it.
    QCOMPARE(senderBar, size > 0 ? 100 : 0);
    QVERIFY(mA->copy->prompt().shown().isEmpty());
}

void tst_FileTransfer::longNameKeepsBothWindowsTheirWidth()
{
    const QString name = QString(200, QLatin1Char('q')) + QStringLiteral(".txt");
    QVERIFY(writeFile(sourceFolder() + QLatin1Char('/') + name, "quarterly"));
    const QPointer<frmReceive> offer = sendToB(sourceFolder() + QLatin1Char('/') + name);
    QVERIFY(offer);
    QCOMPARE(mA->windows<frmSend>().size(), 1);
    const QPointer<frmSend> sending = mA->windows<frmSend>().first();
    QTRY_VERIFY_WITH_TIMEOUT(sending && sending->lblTransferMsg->toolTip().contains(name), 5000);
    QVERIFY(offer);
    // Each window keeps its design width; the name is shortened in the
    // middle, whole in the tip, and the buttons stay inside.
    QCOMPARE(sending->width(), 360);
    for (QWidget *part :
         {static_cast<QWidget *>(sending->lblTransferMsg), static_cast<QWidget *>(sending->cmdHide),
          static_cast<QWidget *>(sending->cmdCancel)})
        QVERIFY(sending->rect().contains(part->geometry()));
    const QString shown = sending->lblTransferMsg->text();
    QVERIFY2(shown.startsWith(QStringLiteral("Sending file : qqq")) &&
                 shown.contains(QChar(0x2026)) &&
                 shown.contains(QStringLiteral(".txt\r\nWaiting for acceptance")),
             qPrintable(shown));
    for (const QString &line : shown.split(QStringLiteral("\r\n")))
        QVERIFY(sending->lblTransferMsg->fontMetrics().horizontalAdvance(line) <=
                sending->lblTransferMsg->width());
    QCOMPARE(offer->width(), 420);
}

void tst_FileTransfer::cancelMidTransferLeavesNoFile_data()
{
    QTest::addColumn<bool>("receiverCancels");
    QTest::newRow("receiver cancels") << true;
    QTest::newRow("sender cancels") << false;
}

void tst_FileTransfer::cancelMidTransferLeavesNoFile()
{
    QFETCH(bool, receiverCancels);
    const QString source = sourceFolder() + QStringLiteral("/big.bin");
    QVERIFY(writeFile(source, patternBytes(20 * 1000 * 1000)));
    const QPointer<frmReceive> offer = sendToB(source);
    QVERIFY(offer);
    QCOMPARE(mA->windows<frmSend>().size(), 1);
    const QPointer<frmSend> sender = mA->windows<frmSend>().first();

    // The cancel comes at the first progress on the receiving side: the
    // transfer is then under way, and far from done.
    bool cancelled = false;
    connect(offer->pbrProgress, &QProgressBar::valueChanged, this, [&](int value) {
        if (cancelled || value <= 0 || !offer || !sender)
            return;
        cancelled = true;
        if (receiverCancels)
            offer->cmdCancel->click();
        else
            sender->cmdCancel->click();
    });
    offer->cmdHide->click();
    QTRY_VERIFY_WITH_TIMEOUT(cancelled, 10000);

    QTRY_VERIFY_WITH_TIMEOUT(mB->windows<frmReceive>().isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(mA->windows<frmSend>().isEmpty(), 10000);
    QCOMPARE(mB->receivedFiles(), QStringList());
    if (receiverCancels) {
        QTRY_COMPARE_WITH_TIMEOUT(mA->copy->prompt().texts(),
                                  QStringList{"Bob@pc3 has canceled receiving of file : big.bin"},
                                  5000);
    } else {
        // The sender's cancel ends the receiving side without a word.
        QVERIFY(mB->copy->prompt().texts().isEmpty());
        QVERIFY(mA->copy->prompt().texts().isEmpty());
    }
}

void tst_FileTransfer::refusedSenderIsToldAndNothingIsOffered_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("direct") << "File";
    QTest::newRow("queued copy") << "Offline";
}

void tst_FileTransfer::refusedSenderIsToldAndNothingIsOffered()
{
    QFETCH(QString, mode);
    UserOptForm(mB->ctx()).lsvFilterUsers.Add(QStringLiteral("ALICE@PC2"), QStringLiteral("True"));
    const QString folder = mode == QLatin1String("Offline")
                               ? mA->ctx().CurrentUser->DocumentsFolder + QStringLiteral("/BOB@PC3")
                               : sourceFolder();
    const QString file =
        folder + (mode == QLatin1String("Offline") ? QStringLiteral("/File@D@note.txt")
                                                   : QStringLiteral("/note.txt"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(file, "hello"));
    WindowRegistry::ShowSendWindow(mA->ctx(), QStringLiteral("BOB"), mB->ip(),
                                   QStringLiteral("File^note.txt^") + folder, mode);
    QTRY_COMPARE_WITH_TIMEOUT(
        mA->copy->prompt().texts(),
        QStringList{"Bob@pc3 has restricted file transfer! Please get permission to that user!"},
        5000);
    QTRY_VERIFY_WITH_TIMEOUT(mA->windows<frmSend>().isEmpty(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(mB->windows<frmReceive>().isEmpty(), 5000);
    QCOMPARE(mB->receivedFiles(), QStringList());
    // A refused copy is not offered again at the next log-in.
    QCOMPARE(QFile::exists(file), mode != QLatin1String("Offline"));
}

void tst_FileTransfer::offlineCopyIsDeletedOnceDelivered_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("file") << qint64(5000);
    QTest::newRow("empty file") << qint64(0);
}

void tst_FileTransfer::offlineCopyIsDeletedOnceDelivered()
{
    QFETCH(qint64, size);
    // The queue folder of BOB@PC3, its copy named in other letters than asked for.
    const QString queue = mA->ctx().CurrentUser->DocumentsFolder + QStringLiteral("/BOB@PC3");
    QVERIFY(QDir().mkpath(queue));
    const QString copy = queue + QStringLiteral("/file@d@Plan.txt");
    QVERIFY(writeFile(copy, patternBytes(size)));

    const QPointer<frmReceive> offer =
        sendToB(queue + QStringLiteral("/Plan.txt"), QStringLiteral("Offline"));
    QVERIFY(offer);
    offer->cmdHide->click();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(offer),
                              QStringLiteral("File : Plan.txt received successfully!"), 5000);
    QCOMPARE(readFile(mB->receivedFolder() + QStringLiteral("/Plan.txt")), patternBytes(size));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copy), 5000);
}

void tst_FileTransfer::existingFileIsKeptAndProgramsOpenTheirFolder()
{
    QVERIFY(QDir().mkpath(mB->receivedFolder()));
    QVERIFY(writeFile(mB->receivedFolder() + QStringLiteral("/setup.sh"), "older"));
    const QString source = sourceFolder() + QStringLiteral("/setup.sh");
    QVERIFY(writeFile(source, "#!/bin/sh\necho hi\n"));

    const QPointer<frmReceive> offer = sendToB(source);
    QVERIFY(offer);
    offer->chkClose->setChecked(false);
    offer->cmdHide->click();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(offer),
                              QStringLiteral("File : setup (2).sh received successfully!"), 5000);
    QCOMPARE(readFile(mB->receivedFolder() + QStringLiteral("/setup.sh")), QByteArray("older"));
    QCOMPARE(readFile(mB->receivedFolder() + QStringLiteral("/setup (2).sh")),
             QByteArray("#!/bin/sh\necho hi\n"));

    // A script is shown in its folder, not run.
    offer->cmdOpen->click();
    QCOMPARE(mB->copy->launcher().opened, QList<QUrl>{QUrl::fromLocalFile(mB->receivedFolder())});
    QTRY_VERIFY_WITH_TIMEOUT(mB->windows<frmReceive>().isEmpty(), 5000);
}

void tst_FileTransfer::moveToTakesTheFileWhereTheUserChose()
{
    const QString source = sourceFolder() + QStringLiteral("/photo.png");
    QVERIFY(writeFile(source, "picture"));
    const QPointer<frmReceive> window = sendToB(source);
    QVERIFY(window);
    window->cmdHide->click();
    QTRY_VERIFY_WITH_TIMEOUT(statusOf(window).endsWith("received successfully!"), 5000);
    QString answer;
    QString filter;
    window->saveDialog = [&](const QString &name, const QString &f, auto chosen) {
        QCOMPARE(name, QStringLiteral("photo.png"));
        filter = f;
        chosen(answer);
    };
    const QString received = mB->receivedFolder() + QStringLiteral("/photo.png");

    // Cancelled: the file and the window stay.
    window->cmdMoveTo->click();
    QVERIFY(filter.endsWith(QStringLiteral(" (*.png);;All files (*)")));
    QVERIFY(QFile::exists(received));
    QVERIFY(window && window->isVisible());

    // A place the file cannot go: the user is told, the file and the window stay.
    answer = mB->copy->root() + QStringLiteral("/gone/kept.png");
    window->cmdMoveTo->click();
    QCOMPARE(mB->copy->prompt().texts(),
             QStringList{"File : photo.png could not be moved to " + answer +
                         " (No such file or directory). It is still in Received files."});
    QCOMPARE(readFile(received), QByteArray("picture"));
    QVERIFY(window && window->isVisible());

    // Onto a file the user agreed to replace.
    answer = mB->copy->root() + QStringLiteral("/kept.png");
    QVERIFY(writeFile(answer, "an older picture"));
    window->cmdMoveTo->click();
    QCOMPARE(readFile(answer), QByteArray("picture"));
    QVERIFY(!QFile::exists(received));
    QTRY_VERIFY_WITH_TIMEOUT(mB->windows<frmReceive>().isEmpty(), 5000);
}

void tst_FileTransfer::fiveFilesFromOnePeerWithTheWindowsLeftOpen()
{
    // More files than one peer may send at once, one after the other; the
    // user reads each result and leaves its window open.
    QList<QPointer<frmReceive>> results;
    for (int i = 1; i <= ReceiveSlots::kMaxPerPeer + 1; ++i) {
        const QString name = QStringLiteral("part%1.txt").arg(i);
        QVERIFY(writeFile(sourceFolder() + QLatin1Char('/') + name, name.toLatin1()));
        const QPointer<frmReceive> offer = sendToB(sourceFolder() + QLatin1Char('/') + name);
        QVERIFY2(offer, qPrintable(name));
        offer->cmdHide->click();
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(offer), "File : " + name + " received successfully!",
                                  5000);
        results << offer;
        QTRY_VERIFY_WITH_TIMEOUT(mA->windows<frmSend>().isEmpty(), 5000);
    }
    for (const QPointer<frmReceive> &w : results)
        QVERIFY(w && w->isVisible());
    QCOMPARE(mB->receivedFiles().size(), ReceiveSlots::kMaxPerPeer + 1);
    QVERIFY(mA->copy->prompt().texts().isEmpty());
}

void tst_FileTransfer::fileOfTwoGibibytesIsRefusedUpFront()
{
    const QString source = sourceFolder() + QStringLiteral("/huge.img");
    QFile huge(source);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(qint64(2) * 1024 * 1024 * 1024)); // sparse: costs no disk
    huge.close();
    WindowRegistry::ShowSendWindow(mA->ctx(), QStringLiteral("BOB"), mB->ip(),
                                   QStringLiteral("File^huge.img^") + sourceFolder(),
                                   QStringLiteral("File"));
    QCOMPARE(mA->copy->prompt().texts(),
             QStringList{"File : huge.img is 2 GB or larger and cannot be sent."});
    QTRY_VERIFY_WITH_TIMEOUT(mA->windows<frmSend>().isEmpty(), 5000);
    QVERIFY(mB->windows<frmReceive>().isEmpty());
}

void tst_FileTransfer::unreachableRecipientIsReported()
{
    const QString source = sourceFolder() + QStringLiteral("/note.txt");
    QVERIFY(writeFile(source, "hello"));
    WindowRegistry::ShowSendWindow(mA->ctx(), QStringLiteral("carol"), TestNetwork::address(9),
                                   QStringLiteral("File^note.txt^") + sourceFolder(),
                                   QStringLiteral("File"));
    QTRY_COMPARE_WITH_TIMEOUT(
        mA->copy->prompt().texts(),
        QStringList{"Destination host not reachable Carol@" + TestNetwork::address(9)}, 5000);
    QCOMPARE(mA->copy->prompt().shown().first().title, QStringLiteral("Send error"));
    QTRY_VERIFY_WITH_TIMEOUT(mA->windows<frmSend>().isEmpty(), 5000);
}

namespace {

// The file chooser, answered at once with the files the test chose.
class ChosenFiles : public ChatDialogs
{
public:
    QStringList chooseFiles(QWidget *) override { return files; }
    QStringList files;
};

// Sends that run to a peer: connections his receive windows serve now.
int serving(TransferTestCopy &receiver)
{
    int live = 0;
    for (frmReceive *w : receiver.windows<frmReceive>())
        live += w->session().ended() ? 0 : 1;
    return live;
}

} // namespace

void tst_FileTransfer::filesChosenAtOnceInTheChatAllArrive_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("20 files") << 20;
    QTest::newRow("200 files") << 200;
}

void tst_FileTransfer::filesChosenAtOnceInTheChatAllArrive()
{
    QFETCH(int, count);
    // Alice's chat window with Bob, as the program makes it.
    ChatSubsystem chat(mA->ctx());
    GroupChatSubsystem group(mA->ctx());
    ProgramWindows all(chat, *mA->transfer, group);
    mA->ctx().setWindowFactory(&all);
    const auto restore = qScopeGuard([&] { mA->ctx().setWindowFactory(mA->transfer.get()); });
    ChatWindow *window = WindowRegistry::OpenChatWindow(mA->ctx(), "BOB", "PC3", mB->ip());
    QVERIFY(window);
    auto *w = qobject_cast<frmChat *>(window->widget());
    QVERIFY(w);
    auto *chooser = new ChosenFiles;
    for (int i = 0; i < count; ++i) {
        const QString path = sourceFolder() + QStringLiteral("/chosen%1.txt").arg(i);
        QVERIFY(writeFile(path, patternBytes(1024 + i)));
        chooser->files << path;
    }
    w->setDialogs(std::unique_ptr<ChatDialogs>(chooser));
    w->show();

    // Bob takes each offer as it comes, with "close when done" ticked.
    int mostAtOnce = 0;
    QTimer bob;
    connect(&bob, &QTimer::timeout, this, [&] {
        mostAtOnce = std::max(mostAtOnce, serving(*mB));
        if (frmReceive *offer = mB->offer()) {
            offer->chkClose->setChecked(true);
            offer->cmdHide->click();
        }
    });
    w->DoFileTransfer();
    // Those beyond what Bob serves at once wait, and say so. Bob answers no
    // offer yet, so none of them can be over before they are counted.
    QTRY_COMPARE_WITH_TIMEOUT(mA->windows<frmSend>().size(), count, 5000);
    int waiting = 0;
    for (frmSend *s : mA->windows<frmSend>())
        waiting += s->lblTransferMsg->text().startsWith("Waiting to send file : chosen") ? 1 : 0;
    QCOMPARE(waiting, count - ReceiveSlots::kMaxPerPeer);
    bob.start(1);

    // A file counts once it has its own name (part files are in the folder too).
    const auto arrived = [&] {
        int whole = 0;
        for (int i = 0; i < count; ++i) {
            const QString path = mB->receivedFolder() + QStringLiteral("/chosen%1.txt").arg(i);
            whole += QFileInfo(path).size() == 1024 + i ? 1 : 0;
        }
        return whole;
    };
    // The files keep coming until all are in. A send that fails says so at
    // once, and one that stalls is caught by its own bound, not by the
    // whole row's: a row that fails leaves the shard time for the rows after it.
    for (int whole = 0; whole < count; whole = arrived()) {
        QVERIFY2(QTest::qWaitFor(
                     [&] { return arrived() > whole || !mA->copy->prompt().texts().isEmpty(); },
                     TestTime::scaled(10000)),
                 qPrintable(QStringLiteral("stalled at %1 of %2 files").arg(whole).arg(count)));
        QCOMPARE(mA->copy->prompt().texts(), QStringList());
    }
    QCOMPARE(mB->receivedFiles().size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(readFile(mB->receivedFolder() + QStringLiteral("/chosen%1.txt").arg(i)),
                 patternBytes(1024 + i));
    QTRY_VERIFY_WITH_TIMEOUT(mA->windows<frmSend>().isEmpty(), 10000);
    bob.stop();
    QVERIFY(mostAtOnce <= ReceiveSlots::kMaxPerPeer);
    QCOMPARE(mA->copy->prompt().texts(), QStringList());
    QCOMPARE(mB->copy->prompt().texts(), QStringList());
}

void tst_FileTransfer::waitingSendSaysSoAndCancelsQuietly()
{
    // Six sends to Bob, the send dialog's way and a queued copy's, which
    // Bob leaves unanswered for now.
    const int running = ReceiveSlots::kMaxPerPeer;
    for (int i = 0; i < running + 1; ++i) {
        const QString name = QStringLiteral("direct%1.txt").arg(i);
        QVERIFY(writeFile(sourceFolder() + QLatin1Char('/') + name, name.toLatin1()));
        WindowRegistry::ShowSendWindow(mA->ctx(), "BOB", mB->ip(),
                                       "File^" + name + "^" + sourceFolder(), "File");
    }
    const QString queue = mA->ctx().CurrentUser->DocumentsFolder + QStringLiteral("/BOB@PC3");
    QVERIFY(QDir().mkpath(queue));
    QVERIFY(writeFile(queue + QStringLiteral("/File@D@queued.txt"), "queued"));
    WindowRegistry::ShowSendWindow(mA->ctx(), "BOB", mB->ip(), "File^queued.txt^" + queue,
                                   "Offline");
    QTRY_COMPARE_WITH_TIMEOUT(mB->windows<frmReceive>().size(), running, 5000);
    const QList<frmSend *> sends = mA->windows<frmSend>();
    QCOMPARE(sends.size(), running + 2);
    QPointer<frmSend> fifth = sends.at(running);
    frmSend *sixth = sends.at(running + 1);
    QVERIFY(fifth->lblTransferMsg->text().startsWith("Waiting to send file : direct4.txt"));
    QVERIFY(sixth->lblTransferMsg->text().startsWith("Waiting to send file : queued.txt"));
    QCOMPARE(fifth->windowTitle(), QStringLiteral("Sending to Bob@pc3 - Velmora"));

    // The user cancels one that waits: it goes without a word, and Bob never hears of it.
    fifth->cmdCancel->click();
    QTRY_VERIFY(!fifth);
    // Bob answers every offer; the queued copy takes the freed turn.
    QTimer bob;
    connect(&bob, &QTimer::timeout, this, [&] {
        if (frmReceive *offer = mB->offer()) {
            offer->chkClose->setChecked(true);
            offer->cmdHide->click();
        }
    });
    bob.start(1);
    QTRY_COMPARE_WITH_TIMEOUT(mB->receivedFiles().size(), running + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(mA->windows<frmSend>().isEmpty(), 10000);
    QStringList expected;
    for (int i = 0; i < running; ++i)
        expected << QStringLiteral("direct%1.txt").arg(i);
    expected << QStringLiteral("queued.txt");
    QCOMPARE(mB->receivedFiles(), expected);
    QVERIFY(!QFile::exists(queue + QStringLiteral("/File@D@queued.txt")));
    QCOMPARE(mA->copy->prompt().texts(), QStringList());
    QCOMPARE(mB->copy->prompt().texts(), QStringList());
}

void tst_FileTransfer::pipeOrDeviceInTheSendWindowIsRefused()
{
    const QString pipe = sourceFolder() + QStringLiteral("/pipe");
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    // Were the window's thread held by the pipe, a writer comes after a while
    // to let it go, and the test fails.
    PipeRescue rescue(pipe, std::chrono::milliseconds(10000));
    WindowRegistry::ShowSendWindow(mA->ctx(), "BOB", mB->ip(), "File^pipe^" + sourceFolder(),
                                   "File");
    WindowRegistry::ShowSendWindow(mA->ctx(), "BOB", mB->ip(), "File^zero^/dev", "File");
    // Were they sent, Bob would be offered them at once; he accepts whatever comes.
    QTimer bob;
    connect(&bob, &QTimer::timeout, this, [&] {
        if (frmReceive *offer = mB->offer())
            offer->cmdHide->click();
    });
    bob.start(1);
    QTRY_COMPARE_WITH_TIMEOUT(
        mA->copy->prompt().texts(),
        (QStringList{"File : pipe is not a regular file (a pipe or a device) and cannot be sent.",
                     "File : zero is not a regular file (a pipe or a device) and cannot be sent."}),
        8000);
    rescue.stop();
    QVERIFY(!rescue.rescued());
    QTRY_VERIFY(mA->windows<frmSend>().isEmpty());
    // Nothing went out: Bob's copy never saw a connection.
    QVERIFY(!QTest::qWaitFor([&] { return !mB->windows<frmReceive>().isEmpty(); }, 500));
    QCOMPARE(mB->receivedFiles(), QStringList());
}

void tst_FileTransfer::unansweredOfferIsWithdrawnAndTheSenderTold()
{
    // The user's ten minutes, made short.
    mB->transfer->receiveLimits().answerMs = 300;
    QVERIFY(writeFile(sourceFolder() + QStringLiteral("/late.txt"), "late"));
    QPointer<frmReceive> offer = sendToB(sourceFolder() + QStringLiteral("/late.txt"));
    QVERIFY(offer);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(offer),
                              QStringLiteral("File : late.txt was not accepted in time."), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(mA->copy->prompt().texts(),
                              QStringList{"Bob@pc3 has canceled receiving of file : late.txt"},
                              5000);
    QTRY_VERIFY_WITH_TIMEOUT(mA->windows<frmSend>().isEmpty(), 5000);
    QCOMPARE(mB->receivedFiles(), QStringList());
}

namespace {

// A receiver that takes every file at once and, after the sender's goodbye,
// keeps his end open, as a receive window does while it shows the result.
class OpenEndedReceiver : public QObject
{
public:
    // takesOffers false: a file offered is never answered, as a receive
    // window leaves it while its user is away.
    explicit OpenEndedReceiver(int host, bool takesOffers = true)
        : mTakesOffers(takesOffers)
    {
        server.listen(TestNetwork::hostAddress(host), frmStart::kFtpPort);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // Qt closes its socket at the sender's end of the stream; a
                // second descriptor keeps the connection open all the same.
                auto *t = new Transfer{socket, ::dup(int(socket->socketDescriptor())), {}, {}};
                transfers.emplace_back(t);
                connect(socket, &QTcpSocket::readyRead, this, [this, t] { read(*t); });
                socket->write("UDT");
                mostAtOnce = std::max(mostAtOnce, running());
            }
        });
    }
    int running() const
    {
        return int(std::count_if(transfers.cbegin(), transfers.cend(),
                                 [](const auto &t) { return !t->quit && !t->cancelled; }));
    }
    int done() const { return int(transfers.size()) - running(); }
    QByteArray received(const QByteArray &name) const
    {
        for (const auto &t : transfers) {
            if (t->name == name)
                return t->data;
        }
        return {};
    }

    QTcpServer server;
    ~OpenEndedReceiver() override
    {
        for (const auto &t : transfers)
            ::close(t->kept);
    }

    struct Transfer
    {
        QTcpSocket *socket;
        int kept;
        QByteArray name;
        QByteArray data;
        qint64 size = -1;
        bool quit = false;
        bool cancelled = false;
    };
    std::vector<std::unique_ptr<Transfer>> transfers;
    int mostAtOnce = 0;

private:
    void read(Transfer &t)
    {
        const QByteArray bytes = t.socket->readAll();
        if (t.size >= 0 && t.data.size() < t.size) {
            t.data += bytes;
            if (t.data.size() == t.size)
                t.socket->write("CSE");
        } else if (bytes.startsWith("UDT^")) {
            t.socket->write("ACT");
        } else if (bytes.startsWith("TRS^")) {
            t.socket->write("RQH");
        } else if (bytes.startsWith("TBT^")) {
            t.name = bytes.split('^').value(2);
            if (!mTakesOffers)
                return;
            t.size = bytes.split('^').value(3).toLongLong();
            t.socket->write("RQD");
        } else if (bytes.startsWith("QUT")) {
            t.quit = true;
        } else if (bytes.startsWith("BRK")) {
            t.cancelled = true;
        }
    }

    bool mTakesOffers;
};

} // namespace

void tst_FileTransfer::receiverThatKeepsHisEndOpenTakesEveryTurnAtOnce()
{
    // Twice as many files as a receiver serves from one peer: the second
    // half waits for turns, which the first half gives on as soon as the
    // receiver has their goodbyes, not once he closes (he never does).
    const int count = 2 * ReceiveSlots::kMaxPerPeer;
    OpenEndedReceiver carol(4);
    QVERIFY(carol.server.isListening());
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("open%1.txt").arg(i);
        QVERIFY(writeFile(sourceFolder() + QLatin1Char('/') + name, patternBytes(100 + i)));
        WindowRegistry::ShowSendWindow(mA->ctx(), "CAROL", TestNetwork::address(4),
                                       "File^" + name + "^" + sourceFolder(), "File");
    }
    // Far less than the while a receiver that keeps his end open could hold a turn.
    QTRY_COMPARE_WITH_TIMEOUT(carol.done(), count, TestTime::scaled(4000));
    QCOMPARE(carol.mostAtOnce, ReceiveSlots::kMaxPerPeer);
    for (int i = 0; i < count; ++i)
        QCOMPARE(carol.received("open" + QByteArray::number(i) + ".txt"), patternBytes(100 + i));
    QTRY_VERIFY_WITH_TIMEOUT(mA->windows<frmSend>().isEmpty(), 5000);
    QCOMPARE(mA->copy->prompt().texts(), QStringList());
}

void tst_FileTransfer::offerNobodyAnswersIsWithdrawnAndTheNextSendGoes()
{
    // The receiver's ten minutes and the sender's one more, made short; the
    // receiver never withdraws an offer himself.
    mA->transfer->sendLimits().answerMs = 300;
    OpenEndedReceiver carol(4, false);
    QVERIFY(carol.server.isListening());
    auto known = std::make_shared<clsUser>();
    known->HostIp = TestNetwork::address(4);
    known->setUsername(QStringLiteral("CAROL"));
    known->setHostname(QStringLiteral("PC4"));
    mA->ctx().Users.add(known->HostIp, known);
    const int count = ReceiveSlots::kMaxPerPeer + 1;
    for (int i = 0; i < count - 1; ++i) {
        const QString name = QStringLiteral("offer%1.txt").arg(i);
        QVERIFY(writeFile(sourceFolder() + QLatin1Char('/') + name, "x"));
        WindowRegistry::ShowSendWindow(mA->ctx(), "CAROL", TestNetwork::address(4),
                                       "File^" + name + "^" + sourceFolder(), "File");
    }
    // The last waits its turn behind the four: a copy queued for Carol.
    const QString queue = mA->ctx().CurrentUser->DocumentsFolder + QStringLiteral("/CAROL@PC4");
    QVERIFY(QDir().mkpath(queue));
    QVERIFY(writeFile(queue + QStringLiteral("/File@D@queued.txt"), "queued"));
    WindowRegistry::ShowSendWindow(mA->ctx(), "CAROL", TestNetwork::address(4),
                                   "File^queued.txt^" + queue, "Offline");

    // Each offer is withdrawn with a cancel, the one that waited gets its
    // turn and is withdrawn in its time too, and the user hears of each.
    const auto withdrawn = [&] {
        return int(std::count_if(carol.transfers.cbegin(), carol.transfers.cend(),
                                 [](const auto &t) { return t->cancelled; }));
    };
    QTRY_COMPARE_WITH_TIMEOUT(withdrawn(), count, 10000);
    QCOMPARE(carol.mostAtOnce, ReceiveSlots::kMaxPerPeer);
    QStringList told = mA->copy->prompt().texts();
    told.sort();
    QStringList expected;
    for (int i = 0; i < count - 1; ++i)
        expected << "Carol@pc4 did not answer the offer of file : offer" + QString::number(i) +
                        ".txt. It was not sent.";
    expected << "Carol@pc4 did not answer the offer of file : queued.txt. It was not sent.";
    expected.sort();
    QCOMPARE(told, expected);
    QTRY_VERIFY_WITH_TIMEOUT(mA->windows<frmSend>().isEmpty(), 5000);
    // What was queued for Carol is still there for her next log-in.
    QCOMPARE(readFile(queue + QStringLiteral("/File@D@queued.txt")), QByteArray("queued"));
}

VELMORA_TEST(tst_FileTransfer)
#include "tst_FileTransfer.moc"
