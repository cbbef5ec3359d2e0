#include "Greetings/frmGreeting.h"
#include "OutboxExe/OutboxContext.h"
#include "OutboxExe/frmOutbox.h"
#include "chat/ChatSubsystem.h"
#include "chat/frmChat.h"
#include "chat/frmChatOffline.h"
#include "chat/frmHistory.h"
#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/ProgramStart.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "groupchat/frmGroupChat.h"
#include "groupchat/frmGroupMenu.h"
#include "mainwindow/MainWindowSubsystem.h"
#include "mainwindow/frmProperties.h"
#include "mainwindow/frmUsers.h"
#include "platform/DesignFont.h"
#include "platform/SettingsStore.h"
#include "platform/richtext/RichTextBox.h"
#include "reminders/NotesPane.h"
#include "reminders/ReminderList.h"
#include "reminders/ReminderSubsystem.h"
#include "reminders/RemindersPane.h"
#include "reminders/frmList.h"
#include "reminders/frmNote.h"
#include "settings/frmFirstEntry.h"
#include "settings/frmUserOptDialog.h"
#include "widgets/ChatPictures.h"

#include "outbox/OutboxProgram.h"
#include "support/FakeSessionControl.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

// Each window of the programs at its default size, looked at as a person
// would: every caption whole (at a larger font than the design's it may be
// shortened with "…" and its whole text as the tool tip), no control on top of
// another unless the window stacks them on purpose, and every picture drawn.
class tst_ScreenCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windows_data();
    void windows();
};

namespace {

// One copy with the real main window, chat windows and group menu; with
// withReminders also its notes and reminders.
struct Copy
{
    explicit Copy(bool withReminders = false)
    {
        TestCopy::Options o;
        o.hostNumber = 2;
        o.logOnName = QStringLiteral("alice");
        o.broadcastTargets << TestNetwork::hostAddress(2);
        copy = std::make_unique<TestCopy>(o);
        main = std::make_unique<MainWindowSubsystem>(ctx());
        groupMenu = std::make_unique<frmGroupMenu>(ctx());
        chat = std::make_unique<ChatSubsystem>(ctx());
        ctx().setMainWindow(main.get());
        ctx().setGroupMenu(groupMenu.get());
        ctx().setWindowFactory(chat.get());
        if (withReminders) {
            reminders = std::make_unique<ReminderSubsystem>(ctx(), session);
            ctx().setNotesReminders(reminders.get());
        }
        started = ModCommon::Main(ctx());
    }
    ~Copy()
    {
        if (started)
            ctx().startForm->Form_Unload();
        ctx().setWindowFactory(nullptr);
        ctx().setNotesReminders(nullptr);
        reminders.reset();
        ctx().setGroupMenu(nullptr);
        ctx().setMainWindow(nullptr);
        chat.reset();
        groupMenu.reset();
        main.reset();
    }
    AppContext &ctx() { return copy->ctx(); }
    // A user with a long name logs in from host 5.
    QString logsIn()
    {
        MessageRecord r;
        r.f0 = QStringLiteral("USR");
        r.f1 = QStringLiteral("PC5");
        r.f2 = TestNetwork::address(5);
        r.f3 = QStringLiteral("ALICECOOPERSMITH");
        r.f5 = QStringLiteral("SALES");
        ctx().startForm->dispatcher().DispatchLanMessage(BuildMessage(r), r.f2);
        return r.f2;
    }

    std::unique_ptr<TestCopy> copy;
    std::unique_ptr<MainWindowSubsystem> main;
    std::unique_ptr<frmGroupMenu> groupMenu;
    std::unique_ptr<ChatSubsystem> chat;
    FakeSessionControl session;
    std::unique_ptr<ReminderSubsystem> reminders;
    bool started = false;
};

// What a row opens: the window, the controls that the window lays over one
// another on purpose, the labels that stay blank until something happens, and
// the keys the window asks its picture service for.
struct Opened
{
    QWidget *window = nullptr;
    QList<QPair<const QWidget *, const QWidget *>> stacked = {};
    QList<const QWidget *> blank = {};
    QStringList pictures = {};
    // Controls the layout must have given at least this size.
    QList<QPair<const QWidget *, QSize>> laidOut = {};
};

// Opens a window in its default state; the holder keeps what it needs alive.
using Opener = std::function<Opened(std::shared_ptr<void> &holder)>;

bool isControl(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().isEmpty() || !label->toolTip().isEmpty();
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QTabBar *>(w) ||
           qobject_cast<const QAbstractScrollArea *>(w);
}

QRect inWindow(const QWidget *w, const QWidget *window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The part of a control that its parents leave in view, in window coordinates.
QRect inView(const QWidget *w, const QWidget *window)
{
    QRect r = inWindow(w, window);
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= inWindow(p, window);
    return r & window->rect();
}

// Whether over is drawn above w: of the two branches under their nearest
// common parent, the later child is painted last.
bool above(const QWidget *over, const QWidget *w)
{
    for (const QWidget *a = over; a; a = a->parentWidget())
        for (const QWidget *b = w; b; b = b->parentWidget())
            if (a->parentWidget() && a->parentWidget() == b->parentWidget()) {
                const QObjectList &siblings = a->parentWidget()->children();
                return siblings.indexOf(a) > siblings.indexOf(b);
            }
    return false;
}

// Shown, and in view: a control parked out of sight is no one's view.
bool seen(const QWidget *w, const QWidget *window)
{
    return w->isVisibleTo(window) && !inView(w, window).isEmpty();
}

QString name(const QWidget *w)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    if (text.isEmpty())
        text = w->toolTip();
    return QStringLiteral("%1 \"%2\" %3,%4 %5x%6")
        .arg(QString::fromLatin1(w->metaObject()->className()), text)
        .arg(w->x())
        .arg(w->y())
        .arg(w->width())
        .arg(w->height());
}

bool shortened(const QWidget *w, const QString &text)
{
    return text.contains(QChar(0x2026)) && !w->toolTip().isEmpty();
}

// A caption is whole when it fits. At the font the windows are designed for
// that is all; at a larger one it may instead be shortened with "…" and told
// in full by its tip.
bool whole(const QWidget *w, const QString &text, int needed, int room, bool design)
{
    if (design)
        return text.isEmpty() || (needed <= room && !shortened(w, text));
    return text.isEmpty() || needed <= room || shortened(w, text);
}

int textWidth(const QWidget *w, QString text)
{
    return w->fontMetrics().horizontalAdvance(text.remove(QLatin1Char('&')));
}

QStringList captions(const QWidget *w, bool design)
{
    QStringList faults;
    if (auto *label = qobject_cast<const QLabel *>(w)) {
        if (!label->wordWrap() &&
            !whole(w, label->text(), label->sizeHint().width(), label->width(), design))
            faults << QStringLiteral("cut: ") + name(w);
    } else if (auto *box = qobject_cast<const QCheckBox *>(w)) {
        if (!whole(w, box->text(), box->sizeHint().width(), box->width(), design))
            faults << QStringLiteral("cut: ") + name(w);
    } else if (auto *button = qobject_cast<const QAbstractButton *>(w)) {
        // A push button's size hint has the style's least width; its text is what must fit.
        if (!whole(w, button->text(), textWidth(w, button->text()) + 6, button->width(), design))
            faults << QStringLiteral("cut: ") + name(w);
    } else if (auto *table = qobject_cast<const QTableWidget *>(w)) {
        // A cell's text is whole on one line: the delegate's own measure of
        // what the cell needs, picture and margins included.
        QStyleOptionViewItem option;
        option.initFrom(table);
        option.font = table->font();
        option.decorationSize = table->iconSize();
        const int grid = table->showGrid() ? 1 : 0;
        for (int row = 0; row < table->rowCount(); ++row)
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem *item = table->item(row, column);
                if (!item || item->text().trimmed().isEmpty() || table->isColumnHidden(column))
                    continue;
                const QModelIndex index = table->model()->index(row, column);
                const int needed =
                    table->itemDelegateForIndex(index)->sizeHint(option, index).width();
                if (needed + grid > table->columnWidth(column))
                    faults << QStringLiteral("cut cell: \"%1\" needs %2, has %3")
                                  .arg(item->text().trimmed())
                                  .arg(needed)
                                  .arg(table->columnWidth(column));
            }
    } else if (auto *tree = qobject_cast<const QTreeWidget *>(w);
               tree && !tree->inherits("tvwUsers")) {
        // (The user tree tells about the node under the pointer as its own tip.)
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
            const QRect at = tree->visualItemRect(*it);
            const int room = tree->viewport()->width() - at.left() - tree->iconSize().width() - 8;
            const bool told = !design && !(*it)->toolTip(0).isEmpty();
            if (!at.isEmpty() && textWidth(tree, (*it)->text(0)) > room && !told)
                faults << QStringLiteral("cut item: ") + (*it)->text(0);
        }
    }
    return faults;
}

QStringList look(const Opened &o, bool design)
{
    QStringList faults;
    const QWidget *window = o.window;
    QList<const QWidget *> controls;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!seen(w, window))
            continue;
        faults << captions(w, design);
        // A button partly outside its parents is a sliver of itself.
        if (qobject_cast<const QAbstractButton *>(w) && inView(w, window).size() != w->size())
            faults << QStringLiteral("clipped: ") + name(w);
        // So is a button that a neighbour is drawn over.
        if (qobject_cast<const QAbstractButton *>(w)) {
            for (const QWidget *over : window->findChildren<QWidget *>()) {
                if (over->isAncestorOf(w) || w->isAncestorOf(over) || !seen(over, window) ||
                    o.stacked.contains({w, over}) || o.stacked.contains({over, w}))
                    continue;
                if (above(over, w) && inView(over, window).intersects(inView(w, window))) {
                    faults << QStringLiteral("covered: ") + name(w) + QStringLiteral(" by ") +
                                  name(over);
                    break;
                }
            }
        }
        // A label without text is a picture, unless it is a coloured area or a
        // hot spot over the frame's own picture (a tip or a hand pointer).
        auto *label = qobject_cast<const QLabel *>(w);
        const bool hotSpot =
            !w->toolTip().isEmpty() || w->cursor().shape() == Qt::PointingHandCursor;
        if (label && label->text().isEmpty() && !hotSpot && !label->autoFillBackground() &&
            !o.blank.contains(w) && label->pixmap().isNull())
            faults << QStringLiteral("no picture: ") + name(w);
        if (isControl(w))
            controls << w;
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget *a = controls.at(i);
            const QWidget *b = controls.at(j);
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (o.stacked.contains({a, b}) || o.stacked.contains({b, a}))
                continue;
            if (inView(a, window).intersects(inView(b, window)))
                faults << QStringLiteral("overlap: ") + name(a) + QStringLiteral(" / ") + name(b);
        }
    }
    for (const auto &[w, least] : o.laidOut)
        if (w->width() < least.width() || w->height() < least.height())
            faults << QStringLiteral("not laid out: ") + name(w);
    for (const QString &key : o.pictures)
        if (ChatPictures::GetPicture(key, QSize(16, 16)).isNull())
            faults << QStringLiteral("no picture for key ") + key;
    return faults;
}

const QWidget *labelled(const QWidget *window, const QString &start)
{
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->text().startsWith(start))
            return label;
    return nullptr;
}

Opened chatWindow(std::shared_ptr<void> &holder)
{
    auto copy = std::make_shared<Copy>();
    holder = copy;
    copy->logsIn();
    WindowRegistry::OpenChatWindow(copy->ctx(), QStringLiteral("ALICECOOPERSMITH"),
                                   QStringLiteral("PC5"), TestNetwork::address(5));
    auto *w = qobject_cast<frmChat *>(
        WindowRegistry::Find(copy->ctx().ChatWindows, QStringLiteral("ALICECOOPERSMITH@PC5")));
    if (!w)
        return {};
    // Voice is on: HandsFree and Speak stand beside the other tools.
    w->setChatToolVisible(8, true);
    w->setChatToolVisible(9, true);
    w->show();
    return {.window = w,
            .blank = {w->lblstatus, w->lblTitle},
            .pictures = {"BOLD",    "ITALIC",   "UNDERLINE", "COLOR",    "EMOTION", "PRESETMSG",
                         "FONT",    "VOICEON",  "VOICEOFF",  "VOICEDIS", "HANDSON", "HANDSOFF",
                         "SPEAKON", "SPEAKOFF", "SPEAKDIS",  "SENDFILE", "CLOSE",   "CLOSEOVER",
                         "MIN",     "MINOVER",  "SEAL"}};
}

Opened historyWindow(std::shared_ptr<void> &holder)
{
    auto copy = std::make_shared<Copy>();
    auto *w = new frmHistory(copy->ctx());
    holder = std::make_shared<std::pair<std::shared_ptr<Copy>, std::unique_ptr<QWidget>>>(
        copy, std::unique_ptr<QWidget>(w));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    // The notice line lies over the top of the history box.
    return {.window = w,
            .stacked = {{w->rtfHistory, w->txtNoHistory}},
            .pictures = {"HISTORY", "FIND", "CLEARHISTORY"},
            .laidOut = {{w->rtfHistory, QSize(400, 120)}}};
}

Opened offlineViewer(std::shared_ptr<void> &holder)
{
    auto copy = std::make_shared<Copy>();
    auto *w = new frmChatOffline(copy->ctx());
    holder = std::make_shared<std::pair<std::shared_ptr<Copy>, std::unique_ptr<QWidget>>>(
        copy, std::unique_ptr<QWidget>(w));
    w->show();
    return {.window = w, .blank = {w->lblUserName}, .pictures = {"OFFLINEMSG", "HELP"}};
}

Opened properties(std::shared_ptr<void> &holder)
{
    auto copy = std::make_shared<Copy>();
    holder = copy;
    copy->main->ShowProperties(copy->logsIn(), QString());
    return {.window = copy->main->propertiesWindow()};
}

Opened mainWindow(std::shared_ptr<void> &holder)
{
    auto copy = std::make_shared<Copy>();
    holder = copy;
    copy->logsIn();
    frmUsers *w = copy->main->usersWindow();
    w->show();
    return {.window = w};
}

// The main window on its day plan, with a reminder of each kind that has a
// long cell text.
Opened dayPlan(std::shared_ptr<void> &holder)
{
    auto copy = std::make_shared<Copy>(true);
    holder = copy;
    const QDate today = copy->ctx().clock().now().date();
    const QString day = today.toString(QStringLiteral("MM/dd/yyyy"));
    int hour = 1;
    for (const int kind : {4, 5, 6}) {
        ReminderRow r;
        r.Date = day + QStringLiteral(" %1:00:00 PM").arg(hour++, 2, 10, QLatin1Char('0'));
        r.Type = QString::number(kind);
        r.Repeat = QStringLiteral("0");
        r.Clear = QStringLiteral("0");
        r.Sort = ReminderDates::Sort(today);
        copy->reminders->list().add(r);
    }
    frmUsers *w = copy->main->usersWindow();
    w->show();
    w->SelectTab(2);
    RemindersPane *pane = copy->reminders->remindersPane();
    pane->LoadSpcReminders(today);
    return {.window = w};
}

Opened note(std::shared_ptr<void> &holder)
{
    auto copy = std::make_shared<Copy>();
    auto pane = std::make_shared<NotesPane>(copy->ctx());
    auto *w = new frmNote(copy->ctx(), pane.get());
    holder = std::make_shared<
        std::tuple<std::shared_ptr<Copy>, std::shared_ptr<NotesPane>, std::unique_ptr<QWidget>>>(
        copy, pane, std::unique_ptr<QWidget>(w));
    w->show();
    return {.window = w};
}

Opened options(std::shared_ptr<void> &holder)
{
    auto copy = std::make_shared<Copy>();
    holder = copy;
    copy->main->settingsWindows().mnuSettings_Click();
    return {.window = copy->main->settingsWindows().OptionsDialog()};
}

Opened profile(std::shared_ptr<void> &holder)
{
    auto copy = std::make_shared<Copy>();
    holder = copy;
    copy->main->settingsWindows().ShowProfileDialog(0);
    return {.window = copy->main->settingsWindows().ProfileDialog()};
}

Opened groupChat(std::shared_ptr<void> &holder)
{
    auto copy = std::make_shared<Copy>();
    auto *w = new frmGroupChat(copy->ctx());
    holder = std::make_shared<std::pair<std::shared_ptr<Copy>, std::unique_ptr<QWidget>>>(
        copy, std::unique_ptr<QWidget>(w));
    w->show();
    return {.window = w, .blank = {w->lblstatus}};
}

Opened noteList(std::shared_ptr<void> &holder)
{
    auto copy = std::make_shared<Copy>();
    auto pane = std::make_shared<NotesPane>(copy->ctx());
    auto *w = new frmList(copy->ctx(), pane.get());
    holder = std::make_shared<
        std::tuple<std::shared_ptr<Copy>, std::shared_ptr<NotesPane>, std::unique_ptr<QWidget>>>(
        copy, pane, std::unique_ptr<QWidget>(w));
    w->show();
    return {.window = w};
}

struct Outbox : OutboxProgram
{
    std::unique_ptr<frmOutbox> form;
};

Opened outbox(std::shared_ptr<void> &holder)
{
    auto o = std::make_shared<Outbox>();
    holder = o;
    for (int i = 0; i < 3; ++i)
        o->f.queueMessage(QStringLiteral("Bob"), QStringLiteral("hello"));
    o->form = std::make_unique<frmOutbox>(o->ctx);
    o->form->Load();
    o->form->show();
    // The notice of an empty view lies over the item list.
    const QWidget *none = labelled(o->form.get(), QStringLiteral("There are no items"));
    return {.window = o->form.get(), .stacked = {{o->form->lvwItems, none}}};
}

Opened greeting(std::shared_ptr<void> &holder)
{
    auto w = std::make_shared<frmGreeting>(QStringLiteral("Alice Cooper\n logged in."));
    holder = w;
    w->show();
    return {.window = w.get()};
}

} // namespace

Q_DECLARE_METATYPE(Opener)

void tst_ScreenCheck::initTestCase()
{
    // The programs lay their windows out for the font they load at start.
    QVERIFY(DesignFont::Install());
}

void tst_ScreenCheck::windows_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<qreal>("points");
    const std::pair<const char *, Opener> rows[] = {
        {"Velmora main window", mainWindow},
        {"Velmora day plan", dayPlan},
        {"Velmora chat, voice on", chatWindow},
        {"Velmora message history", historyWindow},
        {"Velmora offline message", offlineViewer},
        {"Velmora user properties", properties},
        {"Velmora note", note},
        {"Velmora note list", noteList},
        {"Velmora preferences", options},
        {"Velmora profile", profile},
        {"Velmora group chat", groupChat},
        {"Outbox", outbox},
        {"Shimra greeting", greeting},
    };
    // The design font, and a larger one as a desktop with a larger font or
    // more dots an inch gives: there captions must still show whole.
    for (const qreal points : {8.25, 11.0})
        for (const auto &[row, open] : rows)
            QTest::addRow("%s, %g pt", row, points) << open << points;
}

void tst_ScreenCheck::windows()
{
    QFETCH(Opener, open);
    QFETCH(qreal, points);
    const QFont design = QApplication::font();
    QFont font = design;
    font.setPointSizeF(points);
    QApplication::setFont(font);
    const auto restore = qScopeGuard([&design] { QApplication::setFont(design); });
    std::shared_ptr<void> holder;
    const Opened o = open(holder);
    QVERIFY(o.window);
    QVERIFY(QTest::qWaitForWindowExposed(o.window));
    const QStringList faults = look(o, qFuzzyCompare(points, design.pointSizeF()));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

VELMORA_TEST(tst_ScreenCheck)
#include "tst_ScreenCheck.moc"
