#include "ChatTestCopy.h"
#include "ComposeWindows.h"

#include "chat/ChatLogFile.h"
#include "chat/frmChatOffline.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RtfReader.h"

#include "support/TestRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

// Offline messages from Bob@PC1 (host 5) reaching Alice's copy (host 2).
class tst_frmChatOffline : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newestMessageGoesOnTop();
    void replyGoesToChatOrInstantMessageAndEachCloseLogs();
    void viewerOpenAtTheExitIsLoggedOnce();

private:
    void sendOffline(const QString &text, const QString &nick = QString());
    frmChatOffline *viewer();

    std::unique_ptr<ChatTestCopy> mA;
    std::unique_ptr<BobPeer> mBob;
    std::unique_ptr<ComposeWindows> mWindows;
};

void tst_frmChatOffline::init()
{
    mBob = std::make_unique<BobPeer>();
    mA = std::make_unique<ChatTestCopy>(2, "alice", "Alice");
    QVERIFY(mA->started);
    QVERIFY(mBob->logIn(*mA));
    mWindows = std::make_unique<ComposeWindows>(*mA);
}

void tst_frmChatOffline::cleanup()
{
    mWindows.reset();
    mA.reset();
    mBob.reset();
}

void tst_frmChatOffline::sendOffline(const QString &text, const QString &nick)
{
    MessageRecord r;
    r.f0 = QStringLiteral("CHF");
    r.f1 = QStringLiteral("{\\rtf1\\ansi Posted Date : 01/03/2026\\par ") + text +
           QStringLiteral("\\par}");
    r.f2 = mBob->ip();
    r.f3 = QStringLiteral("BOB");
    r.f4 = QStringLiteral("PC1");
    r.f5 = nick;
    r.f6 = QStringLiteral("end");
    r.f8 = QStringLiteral("SALES");
    mBob->sendRecord(r, mA->copy->address());
}

frmChatOffline *tst_frmChatOffline::viewer()
{
    return qobject_cast<frmChatOffline *>(WindowRegistry::Find(mA->ctx().OfflineChats, mBob->ip()));
}

void tst_frmChatOffline::newestMessageGoesOnTop()
{
    sendOffline("first :-)");
    QTRY_VERIFY(viewer() && viewer()->isVisible());
    // Held so that a viewer that closes itself on the next message fails the row.
    const QPointer<frmChatOffline> v = viewer();
    QCOMPARE(v->windowTitle(), QStringLiteral("Offline Message - Velmora"));
    QCOMPARE(v->lblUserName->text(), QStringLiteral("Bob"));
    QCOMPARE(v->lblUserName->toolTip(), QStringLiteral("Bob@Pc1"));
    sendOffline("second");
    QTRY_VERIFY(!v || v->rtfMesshow->Text().contains("second"));
    QVERIFY2(v, "the viewer closed itself on the second message");
    QCOMPARE(viewer(), v.data());
    const QString shown = v->rtfMesshow->Text();
    QVERIFY2(shown.indexOf("second") < shown.indexOf("first"), qPrintable(shown));
    // The emoticon shows as a picture, which copies back as its code.
    QVERIFY(!shown.contains(":-)"));
    QVERIFY(v->mMsgData.isEmpty());
}

void tst_frmChatOffline::replyGoesToChatOrInstantMessageAndEachCloseLogs()
{
    sendOffline("are you there");
    QTRY_VERIFY(viewer() && viewer()->isVisible());
    QPointer<frmChatOffline> first = viewer();
    first->cmdReply->click();
    QTRY_VERIFY(!first);
    QVERIFY(mA->window("BOB@PC1"));
    QVERIFY(mA->window("BOB@PC1")->isVisible());
    QVERIFY(mWindows->instants.isEmpty());
    QCOMPARE(mA->logText().count("Offline Message from : Bob@Pc1"), 1);

    // A new message of his opens a new viewer, named by his display name
    // as other windows write it, not in the capitals it travels in.
    sendOffline("bye", "BOB BUILDER");
    QTRY_VERIFY(viewer() && viewer()->isVisible());
    QPointer<frmChatOffline> second = viewer();
    QVERIFY(second != first);
    QCOMPARE(second->lblUserName->text(), QStringLiteral("Bob builder"));
    mBob->sendRecord(mBob->record("QUT"), mA->copy->address());
    QTRY_VERIFY(!mA->ctx().Users.contains(mBob->ip()));
    second->cmdReply->click();
    QTRY_VERIFY(!second);
    QCOMPARE(mWindows->instants.size(), 1);
    QCOMPARE(mWindows->instants.first()->mSelUser, QStringLiteral("Bob@pc1"));
    const QString log = mA->logText();
    QCOMPARE(log.count("Offline Message from : "), 2);
    QVERIFY(log.indexOf("are you there") < log.indexOf("bye"));
}

void tst_frmChatOffline::viewerOpenAtTheExitIsLoggedOnce()
{
    sendOffline("still on the screen");
    QTRY_VERIFY(viewer() && viewer()->isVisible());
    const QPointer<frmChatOffline> open = viewer();
    // The exit order of the Exit command, SIGTERM and the session's end;
    // the second is what a signal after the Exit command runs. The program's
    // end then takes the windows away.
    mA->ctx().startForm->Form_Unload();
    mA->ctx().startForm->Form_Unload();
    delete open.data();
    const QString log = mA->logText();
    QCOMPARE(log.count("Offline Message from : Bob@Pc1"), 1);
    QCOMPARE(log.count("still on the screen"), 1);
}

VELMORA_TEST(tst_frmChatOffline)
#include "tst_frmChatOffline.moc"
