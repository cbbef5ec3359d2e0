#include "OutboxExe/OutboxContext.h"
#include "OutboxExe/frmOutbox.h"
#include "chat/frmChatOffline.h"
#include "chat/frmFind.h"
#include "chat/frmHistory.h"
#include "mainwindow/MainWindowSubsystem.h"
#include "platform/DesignFont.h"
#include "platform/SettingsStore.h"
#include "platform/richtext/RichTextBox.h"
#include "reminders/NotesPane.h"
#include "reminders/ReminderWindows.h"
#include "reminders/frmList.h"
#include "reminders/frmRmdDisplay.h"
#include "settings/SettingsWindows.h"
#include "settings/frmFirstEntry.h"

#include "chat/ChatTestCopy.h"
#include "outbox/OutboxProgram.h"
#include "support/FakeSessionControl.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"
#include "transfer/TransferTestCopy.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

// Windows as a person finds them on a desktop whose window manager frames
// them: the whole frame on the free screen with its title bar in reach, a
// second window of a kind that steps aside never exactly on the first, and a
// window that keeps its place back where it was left after closing.
class tst_WindowPlaces : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void places_data();
    void places();
    void receiveOffersStepAside_data();
    void receiveOffersStepAside();
    void findWindowStaysClearOfTheHit();
    void nameConflictNoticeIsReadBeforeTheProfile();
    void noMinimiseOrMaximise_data();
    void noMinimiseOrMaximise();
};

namespace {

// Two copies of the program in one process, as two users side by side.
struct Copies
{
    Copies()
    {
        for (int i = 0; i < 2; ++i) {
            copy[i] =
                std::make_unique<ChatTestCopy>(2 + i, i ? "bob" : "alice", i ? "Bob" : "Alice");
            reminders[i] = std::make_unique<ReminderWindows>(copy[i]->ctx(), session);
            notes[i] = std::make_unique<NotesPane>(copy[i]->ctx());
        }
    }
    AppContext &ctx(int i) { return copy[i]->ctx(); }

    std::unique_ptr<ChatTestCopy> copy[2];
    FakeSessionControl session;
    std::unique_ptr<ReminderWindows> reminders[2];
    std::unique_ptr<NotesPane> notes[2];
};

// A kind of window: open(i) opens one, for the i-th user or sender; a window
// that keeps its place saves it as it closes.
struct Kind
{
    std::function<QWidget *(int i)> open;
    // Several of the kind open at once in one copy: the second steps aside.
    bool stepsAside = false;
    // The place is saved as it closes and taken again as it opens.
    bool keepsPlace = false;
};

struct World
{
    Copies copies;
    OutboxProgram outbox[2];
    std::vector<std::unique_ptr<QWidget>> owned;
};

Kind outboxKind(World &w)
{
    return {.open =
                [&w](int i) {
                    auto form = std::make_unique<frmOutbox>(w.outbox[i].ctx);
                    form->Load();
                    form->show();
                    w.owned.push_back(std::move(form));
                    return w.owned.back().get();
                },
            .keepsPlace = true};
}

Kind historyKind(World &w)
{
    return {.open = [&w](int i) -> QWidget * {
                w.copies.ctx(i).windows().ShowHistory();
                return w.copies.copy[i]->chat->historyWindow();
            },
            .keepsPlace = true};
}

Kind reminderKind(World &w)
{
    return {.open = [&w](int i) -> QWidget * {
                // Two reminders due at once in one copy: the second gets
                // a window of its own only while the first counts down, so
                // two copies stand in for that here.
                ReminderWindows &windows = *w.copies.reminders[i];
                frmRmdDisplay *window = windows.Take();
                windows.Present(window);
                return window;
            },
            .stepsAside = true};
}

Kind pickerKind(World &w)
{
    return {.open = [&w](int i) -> QWidget * {
                auto *list = new frmList(w.copies.ctx(i), w.copies.notes[i].get());
                list->show();
                return list;
            },
            .keepsPlace = true};
}

Kind offlineKind(World &w)
{
    return {.open = [&w](int i) -> QWidget * {
                auto *viewer = new frmChatOffline(w.copies.ctx(0));
                viewer->SetChatMsg(i ? QStringLiteral("Bob") : QStringLiteral("Carol"));
                return viewer;
            },
            .stepsAside = true};
}

using KindMaker = std::function<Kind(World &)>;

QRect freeScreen()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Waits until the window manager has framed the shown window.
bool framed(QWidget *w)
{
    // A window manager on a busy machine can take seconds to frame a window.
    if (!QTest::qWaitForWindowExposed(w, 15000))
        return false;
    return QTest::qWaitFor([w] { return w->frameGeometry() != w->geometry(); }, 15000);
}

QString where(const QWidget *w)
{
    const QRect f = w->frameGeometry();
    return QStringLiteral("%1 frame %2,%3 %4x%5 on %6x%7")
        .arg(QString::fromLatin1(w->metaObject()->className()))
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(freeScreen().width())
        .arg(freeScreen().height());
}

bool reachable(const QWidget *w)
{
    return freeScreen().contains(w->frameGeometry());
}

} // namespace

Q_DECLARE_METATYPE(KindMaker)

void tst_WindowPlaces::initTestCase()
{
    QVERIFY(DesignFont::Install());
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void tst_WindowPlaces::places_data()
{
    QTest::addColumn<KindMaker>("kind");
    QTest::newRow("Outbox") << KindMaker(outboxKind);
    QTest::newRow("Message History") << KindMaker(historyKind);
    QTest::newRow("due reminder") << KindMaker(reminderKind);
    QTest::newRow("user picker") << KindMaker(pickerKind);
    QTest::newRow("offline message") << KindMaker(offlineKind);
}

void tst_WindowPlaces::places()
{
    QFETCH(KindMaker, kind);
    World world;
    const Kind k = kind(world);

    QPointer<QWidget> first = k.open(0);
    QVERIFY(first && framed(first));
    QVERIFY2(reachable(first), qPrintable(where(first)));
    const QRect firstFrame = first->frameGeometry();

    QPointer<QWidget> second = k.open(1);
    QVERIFY(second && framed(second));
    QVERIFY2(reachable(second), qPrintable(where(second)));
    if (k.stepsAside)
        QVERIFY2(second->frameGeometry().topLeft() != firstFrame.topLeft(),
                 qPrintable(where(second) + QStringLiteral(" / ") + where(first)));

    if (!k.keepsPlace)
        return;
    // Closed and opened again, twice: a place that moves by a title bar's
    // height at every use shows by the second time at the latest. Then left
    // where the screen no longer reaches (a larger screen, a second one
    // unplugged): it comes back whole on the free screen.
    const QRect free = freeScreen();
    const QList<QPoint> leftAt{firstFrame.topLeft(), firstFrame.topLeft(),
                               QPoint(free.right() + 300, free.bottom() + 200),
                               QPoint(free.left() - 2 * firstFrame.width(), free.top() - 400)};
    for (const QPoint &left : leftAt) {
        if (left != first->frameGeometry().topLeft()) {
            first->move(left);
            QTRY_COMPARE(first->frameGeometry().topLeft(), left);
        }
        const bool deletes = first->testAttribute(Qt::WA_DeleteOnClose);
        first->close();
        if (deletes)
            QTRY_VERIFY(!first);
        first = k.open(0);
        QVERIFY(first && framed(first));
        if (free.contains(QRect(left, firstFrame.size())))
            QCOMPARE(first->frameGeometry(), firstFrame);
        else
            QVERIFY2(reachable(first), qPrintable(where(first)));
    }
}

void tst_WindowPlaces::receiveOffersStepAside_data()
{
    QTest::addColumn<int>("offers");
    QTest::newRow("two") << 2;
    QTest::newRow("four") << 4;
}

void tst_WindowPlaces::receiveOffersStepAside()
{
    QFETCH(int, offers);
    TransferTestCopy b(3, QStringLiteral("bob"));
    QVERIFY(b.started);
    // One sender offers several files at once, each on a connection of its own.
    std::vector<std::unique_ptr<ScriptedSender>> connections;
    for (int i = 0; i < offers; ++i) {
        connections.push_back(std::make_unique<ScriptedSender>(5));
        QVERIFY(connections.back()->openTransfer(b));
        connections.back()->send("TBT^File^offer" + QByteArray::number(i) + ".txt^100");
        QTRY_COMPARE_WITH_TIMEOUT(b.windows<frmReceive>().size(), i + 1, 5000);
    }
    QList<frmReceive *> windows;
    QTRY_VERIFY_WITH_TIMEOUT((windows = b.windows<frmReceive>()).size() == offers &&
                                 std::all_of(windows.begin(), windows.end(),
                                             [](frmReceive *w) { return w->isVisible(); }),
                             5000);
    for (frmReceive *w : windows) {
        QVERIFY(framed(w));
        // The whole frame, title bar first, where the pointer reaches it.
        QVERIFY2(reachable(w), qPrintable(where(w)));
    }
    // No offer hides another: each frame's corner stands apart from every other.
    for (int i = 0; i < offers; ++i) {
        for (int j = i + 1; j < offers; ++j) {
            const QPoint apart =
                windows[i]->frameGeometry().topLeft() - windows[j]->frameGeometry().topLeft();
            QVERIFY2(apart.manhattanLength() >= 8,
                     qPrintable(where(windows[i]) + QStringLiteral(" / ") + where(windows[j])));
        }
    }
    for (frmReceive *w : windows)
        w->close();
}

void tst_WindowPlaces::findWindowStaysClearOfTheHit()
{
    ChatTestCopy a(2, "alice", "Alice");
    QVERIFY(a.started);
    QVERIFY(QDir().mkpath(a.logFolder));
    // A day's log long enough that the hit sits in the middle of the history.
    QString body;
    for (int i = 0; i < 60; ++i)
        body += (i == 20 ? QStringLiteral("needle ") : QStringLiteral("hay ")) +
                QString::number(i) + QStringLiteral("\\par ");
    frmHistory *history = a.openHistoryOver(body);
    QVERIFY(history);
    QVERIFY(framed(history));
    // The history in the middle of the screen, where the search opens over it.
    history->move(freeScreen().center() - QPoint(history->width() / 2, history->height() / 2));
    QTRY_VERIFY(reachable(history));
    history->FindLog(QString());
    frmFind *find = history->findForm();
    QVERIFY(find);
    QVERIFY2(
        framed(find),
        qPrintable(where(find) + QStringLiteral(" exposed %1 visible %2 geometry %3,%4")
                                     .arg(find->windowHandle() && find->windowHandle()->isExposed())
                                     .arg(find->isVisible())
                                     .arg(find->geometry().x())
                                     .arg(find->geometry().y())));
    find->txtFind->setText(QStringLiteral("needle"));
    QVERIFY(find->cmdFind_Click());
    const RichTextBox *box = history->rtfHistory;
    QVERIFY(box->textCursor().hasSelection());
    // The found word where the user reads it: from its first letter to its last.
    const auto selected = [box] {
        QTextCursor start = box->textCursor();
        QTextCursor end = start;
        start.setPosition(start.selectionStart());
        end.setPosition(end.selectionEnd());
        const QRect inView = box->cursorRect(start) | box->cursorRect(end);
        return QRect(box->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    };
    const QRect hit = selected();
    QVERIFY2(hit.width() > 20,
             qPrintable(QStringLiteral("the word is %1 px wide").arg(hit.width())));

    // The Find window over the word, as where it opened covers the next hit;
    // Find Next goes round the history to the same word, the only one.
    const QRect frame = find->frameGeometry();
    const QPoint over = hit.center() - QPoint(frame.width() / 2, frame.height() / 2);
    find->move(over);
    QTRY_COMPARE(find->frameGeometry().topLeft(), over);
    QVERIFY(find->frameGeometry().contains(hit));
    QVERIFY(find->cmdFind_Click());
    QCOMPARE(selected(), hit);
    QTRY_VERIFY2(!find->frameGeometry().intersects(hit),
                 qPrintable(where(find) + QStringLiteral(" over the word at %1,%2 %3x%4")
                                              .arg(hit.x())
                                              .arg(hit.y())
                                              .arg(hit.width())
                                              .arg(hit.height())));
    QVERIFY2(reachable(find), qPrintable(where(find)));
}

void tst_WindowPlaces::nameConflictNoticeIsReadBeforeTheProfile()
{
    ChatTestCopy a(2, "alice", "Alice");
    QVERIFY(a.started);
    MainWindowSubsystem main(a.ctx());
    // The notice as the program shows it: a message box that does not wait.
    auto *notice = new QMessageBox(QMessageBox::Information, QStringLiteral("Velmora"),
                                   QStringLiteral("Display Name already exists in user list"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->open();
    QVERIFY(framed(notice));
    main.settingsWindows().ShowProfileDialog(2);
    frmFirstEntry *profile = main.settingsWindows().ProfileDialog();
    QVERIFY(profile);
    // The profile may come only where the notice stays in front of it: it
    // says why the profile opened.
    if (profile->isVisible()) {
        QVERIFY(framed(profile));
        QVERIFY2(!profile->frameGeometry().intersects(notice->frameGeometry()),
                 qPrintable(where(profile) + QStringLiteral(" over ") + where(notice)));
    }
    notice->accept();
    QTRY_VERIFY(profile->isVisible());
    QVERIFY(framed(profile));
    QVERIFY2(reachable(profile), qPrintable(where(profile)));
    profile->close();
}

void tst_WindowPlaces::noMinimiseOrMaximise_data()
{
    QTest::addColumn<KindMaker>("kind");
    QTest::newRow("user picker") << KindMaker(pickerKind);
}

void tst_WindowPlaces::noMinimiseOrMaximise()
{
    QFETCH(KindMaker, kind);
    World world;
    QWidget *window = kind(world).open(0);
    QVERIFY(window && framed(window));
    // What the window asks of the window manager's frame (flags, functions,
    // decorations): a title and a close box, and neither a minimise nor a
    // maximise button. (openbox offers both on every window it frames
    // whatever the window asks; maximise goes only with a fixed size.)
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("_MOTIF_WM_HINTS")});
    QVERIFY(xprop.waitForFinished(5000));
    const QString said = QString::fromLatin1(xprop.readAllStandardOutput()).trimmed();
    const QStringList hints = said.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    QVERIFY2(hints.size() >= 3, qPrintable(said));
    bool ok = false;
    const uint functions = hints.at(1).trimmed().toUInt(&ok, 16);
    const uint decorations = hints.at(2).trimmed().toUInt(&ok, 16);
    constexpr uint minimiseFunction = 0x8, maximiseFunction = 0x10, closeFunction = 0x20;
    constexpr uint title = 0x8, minimiseButton = 0x20, maximiseButton = 0x40;
    QVERIFY2(ok && (functions & closeFunction) && (decorations & title), qPrintable(said));
    QVERIFY2(!(functions & (minimiseFunction | maximiseFunction)), qPrintable(said));
    QVERIFY2(!(decorations & (minimiseButton | maximiseButton)), qPrintable(said));
    window->close();
}

VELMORA_TEST(tst_WindowPlaces)
#include "tst_WindowPlaces.moc"
