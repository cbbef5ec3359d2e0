/*
 * Checks every way into Preferences: the tray menu, the user tree menu, the main window's settings
 * button and two chat window menus. Each must show the stored group, and OK must then change no
 * stored value and send nothing of the listed kinds. Desk builds a MainWindowCopy whose setup
 * stores Alice's name, group and gender and installs a ChatSubsystem as its window factory. Each
 * data row is a Way callback handed the desk and an open chat window. A RecordSink bound at Bob's
 * address catches what the copy sends him after OK.
 */
#include "chat/ChatSubsystem.h"
#include "chat/frmChat.h"
#include "core/AppContext.h"
#include "core/ProgramStart.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/MainWindowSubsystem.h"
#include "mainwindow/frmUsers.h"
#include "settings/SettingsWindows.h"
#include "settings/frmUserOptDialog.h"
#include "widgets/EditMenu.h"

#include "mainwindow/MainWindowCopy.h"
#include "support/RecordSink.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QComboBox>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A copy with the real main window and chat windows, stored as Alice of SALES.
struct Desk
{
    // Host 2 logs on as alice and broadcasts to hosts 2 and 5, so the sink bound at host 5
    // receives what is sent.
    static TestCopy::Options options()
    {
        TestCopy::Options o;
        o.hostNumber = 2;
        o.logOnName = QStringLiteral("alice");
        o.broadcastTargets << TestNetwork::hostAddress(2) << TestNetwork::hostAddress(5);
        return o;
    }
    ~Desk()
    {
        // The chat windows go first, while the copy they belong to is there.
        if (chat) {
            // The factory is cleared before the subsystem is freed, so the context is left with no
            // pointer to it.
            ctx().setWindowFactory(nullptr);
            chat.reset();
        }
    }
    AppContext &ctx() { return copy.ctx(); }
    // The settings file as "Section/Key" to value, once the file writers
    // have written what they were given.
    QMap<QString, QString> stored()
    {
        copy.copy().settleWrites();
        QMap<QString, QString> values;
        QFile f(ctx().settings().fileName());
        // A missing file gives an empty map.
        if (!f.open(QIODevice::ReadOnly))
            return values;
        QString section;
        // A line starting with "[" sets the section, with the brackets stripped. Each line holding
        // "=" is keyed "Section/Key", and everything after its first "=" is kept as the value.
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (text.startsWith(QLatin1Char('[')))
                section = text.mid(1, text.size() - 2);
            else if (text.contains(QLatin1Char('=')))
                values.insert(section + QLatin1Char('/') + text.section(QLatin1Char('='), 0, 0),
                              text.section(QLatin1Char('='), 1));
        }
        return values;
    }

    // Declared before copy, so it exists when copy's setup lambda fills it. Members are destroyed
    // in reverse order, so copy would go before chat, which is why the destructor frees chat by
    // hand first.
    std::unique_ptr<ChatSubsystem> chat;
    MainWindowCopy copy{options(), [this](AppContext &c) {
                            c.settings().SaveSetting("Options", "DisplayName", "Alice");
                            c.settings().SaveSetting("Options", "GroupName", "SALES");
                            c.settings().SaveSetting("Options", "Gender", "FEMALE");
                            chat = std::make_unique<ChatSubsystem>(c);
                            c.setWindowFactory(chat.get());
                        }};
};

// Returns the menu's &Settings action, or null when the menu is null or has no such entry.
QAction *settingsEntry(QMenu *menu)
{
    for (QAction *a : menu ? menu->actions() : QList<QAction *>()) {
        if (a->text() == QLatin1String("&Settings"))
            return a;
    }
    return nullptr;
}

} // namespace

// Every way into Preferences shows the stored department, and OK on what it
// shows stores and announces nothing.
class tst_PreferencesWaysIn : public QObject
{
    Q_OBJECT
private slots:
    void okChangesNothing_data();
    void okChangesNothing();
};

using Way = std::function<void(Desk &, frmChat *)>;

void tst_PreferencesWaysIn::okChangesNothing_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("tray menu") << Way([](Desk &d, frmChat *) {
        settingsEntry(d.copy.main().menus().PrepareTrayMenu())->trigger();
    });
    QTest::newRow("user tree menu") << Way([](Desk &d, frmChat *) {
        settingsEntry(d.copy.main().menus().PrepareTreeMenu(nullptr))->trigger();
    });
    QTest::newRow("main window settings button")
        << Way([](Desk &d, frmChat *) { d.copy.main().usersWindow()->imgFlyOver_Click(4); });
    // Prepare must succeed on the send box before its preset submenu can be searched.
    QTest::newRow("chat edit box, Preset Messages") << Way([](Desk &, frmChat *w) {
        QVERIFY(w->editMenu->Prepare(w->rtfmesSend));
        settingsEntry(w->editMenu->mnuPresetMsg->menu())->trigger();
    });
    QTest::newRow("chat preset tool") << Way([](Desk &, frmChat *w) {
        // Chat tool 5 pops up the preset menu. The Settings action is looked up while it is shown
        // and triggered only after the menu is closed.
        w->imgChatTools_Click(5);
        QTRY_VERIFY(w->presetMenu() && w->presetMenu()->isVisible());
        QAction *settings = settingsEntry(w->presetMenu());
        w->presetMenu()->close();
        settings->trigger();
    });
}

void tst_PreferencesWaysIn::okChangesNothing()
{
    QFETCH(Way, way);
    Desk d;
    QVERIFY(d.copy.started());
    RecordSink bob(TestNetwork::hostAddress(5));
    QVERIFY(bob.isBound());
    // Bob on line, as far as the copy knows; what it sends him arrives here.
    const QString bobIp = d.copy.logsIn(5, QStringLiteral("BOB"));
    QVERIFY(d.ctx().Users.contains(bobIp));
    // Polls until the stored group, in any case, has reached the current user.
    QTRY_COMPARE(d.ctx().CurrentUser->GroupName.toUpper(), QStringLiteral("SALES"));
    WindowRegistry::OpenChatWindow(d.ctx(), "BOB", "PC5", bobIp);
    auto *w = qobject_cast<frmChat *>(WindowRegistry::Find(d.ctx().ChatWindows, "BOB@PC5"));
    QVERIFY(w);
    w->show();
    // Drains what Bob has received so far, so only records sent from here on are counted.
    bob.takeAnswersOf(d.ctx());
    const QMap<QString, QString> before = d.stored();
    QCOMPARE(before.value("Options/GroupName"), QStringLiteral("SALES"));

    way(d, w);
    // A failed check inside the Way returns only from the lambda, so the test stops here itself.
    if (QTest::currentTestFailed())
        return;
    frmUserOptDialog *dialog = d.copy.main().settingsWindows().OptionsDialog();
    QTRY_VERIFY(dialog->isVisible());
    // The stored SALES shows as "Sales".
    QCOMPARE(dialog->cboGrps->currentText(), QStringLiteral("Sales"));
    dialog->cmdOk->click();
    QVERIFY(!dialog->isVisible());

    // OK may write options that were never stored (their defaults); what
    // was stored stays as it was.
    const QMap<QString, QString> after = d.stored();
    // Comparing key=value strings names the key in a failure message. Keys that appear only after
    // OK are allowed.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(it.key() + "=" + after.value(it.key()), it.key() + "=" + it.value());
    QStringList announced;
    for (const RecordSink::Received &r : bob.takeAnswersOf(d.ctx())) {
        if (QStringList{"GCH", "NCH", "GEN", "marker lost"}.contains(r.record.f0))
            announced << r.record.f0 + QLatin1Char(' ') + r.record.f1;
    }
    QCOMPARE(announced, QStringList());
    // The current user's group is still SALES after OK.
    QCOMPARE(d.ctx().CurrentUser->GroupName.toUpper(), QStringLiteral("SALES"));
}

VELMORA_TEST(tst_PreferencesWaysIn)
#include "tst_PreferencesWaysIn.moc"
