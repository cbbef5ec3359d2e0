/*
 * Builds and runs the program's main window, a skinned frame around the user tree with tabs for
 * reminders and notes. The constructor makes the tree control and the UserTree that fills it,
 * wires their signals and starts the fly-over watch. Form_Load must follow: it restores the stored
 * place, shows the window, fills the tree and leaves the reminder and notes panes until after the
 * first paint. Key presses from the window and its filtered controls go through Form_KeyDown.
 * Layouts go through Form_Resize, which works in twips and hands its result to applyLayout.
 * Closing only hides the window; only Tag "C" lets the close go through and Form_Unload save.
 */
#include "mainwindow/frmUsers.h"

#include "core/AppContext.h"
#include "core/ChatWindow.h"
#include "core/NotesRemindersLink.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "mainwindow/StatusMenuView.h"
#include "mainwindow/StoredPosition.h"
#include "mainwindow/UserTree.h"
#include "mainwindow/tvwUsers.h"
#include "platform/AfterFirstPaint.h"
#include "platform/Twips.h"
#include "settings/frmUserOpt.h"
#include "widgets/CFormBorder.h"
#include "widgets/SkinPictures.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

namespace {

constexpr int kUsersTwips = WindowRegistry::kTwipsPerPixel;
const QString kUsersTitle = QStringLiteral("Velmora");

// The whole command line must equal one of the two switches; any other text, even text that
// contains one of them, starts the window shown.
bool startsHidden(const QString &commandLine)
{
    return commandLine == QLatin1String("/m") || commandLine == QLatin1String("/outlook");
}

// With no screen reported, 1024 by 768 pixels stand in, so the layout and the position check
// always have a size to work against.
QSize screenTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize(1024, 768);
    return size * kUsersTwips;
}

} // namespace

// mTvwUsers is declared before mUserTree, so it already exists when UserTree is built on it;
// buildFrame runs last and puts its own pieces under the same event filter.
frmUsers::frmUsers(AppContext &ctx, const SkinPictures &pictures, QWidget *parent)
    : QWidget(parent)
    , mCtx(ctx)
    , mPictures(pictures)
    , mTvwUsers(new tvwUsers(ctx, this))
    , mUserTree(new UserTree(ctx, *mTvwUsers, pictures, this))
{
    setWindowTitle(QStringLiteral("Users List - Velmora"));
    setMinimumSize(Twips::ToPixels(QSize(FrameLayout::kMinWidth, FrameLayout::kMinHeight)));
    TrayReachable = [] {
        return QSystemTrayIcon::isSystemTrayAvailable();
    };
    // Answers false while the window has no native handle, so the press then goes on to the
    // frame's other handlers, such as the drag.
    SystemResize = [this](Qt::Edges edges) {
        return windowHandle() && windowHandle()->startSystemResize(edges);
    };
    connect(mTvwUsers, &tvwUsers::OpenSelected, this, &frmUsers::OpenSelectedNode);
    connect(mTvwUsers, &tvwUsers::RightClick, this, [this](const QPoint &pos, bool realPress) {
        popup(TreeMenuFor(pos, realPress), mTvwUsers->viewport()->mapToGlobal(pos));
    });
    mStatusView = new StatusMenuView(ctx, this);
    // The watch runs from the start; FlyWatchAt stops it once the pointer is off the bar, and
    // lblFlyOver_MouseMove starts it again.
    tmrFlyWatch.setInterval(300);
    connect(&tmrFlyWatch, &QTimer::timeout, this, &frmUsers::tmrFlyWatch_Timer);
    tmrFlyWatch.start();
    mFlyOverOffsets = {QStringLiteral("17,232"), QStringLiteral("17,232"), QStringLiteral("19,222"),
                       QStringLiteral("40,205")};
    mTvwUsers->installEventFilter(this);
    installEventFilter(this);
    buildFrame();
}

frmUsers::~frmUsers() = default;

tvwUsers &frmUsers::TreeControl()
{
    // Users waiting to be added go in before the control is handed out.
    mUserTree->PutInWaitingUsers();
    return *mTvwUsers;
}

void frmUsers::Form_Load()
{
    AttachFormBorder();
    if (mCtx.gEvent) {
        connect(mCtx.gEvent.get(), &clsEvent::Usermodify, mUserTree, &UserTree::mEvent_Usermodify);
        connect(mCtx.gEvent.get(), &clsEvent::Groupmodify, mUserTree,
                &UserTree::mEvent_Groupmodify);
    }
    // The stored place is read and pulled onto the screen before the first layout, which measures
    // the window's geometry.
    RestoreWindowPosition();
    // The controls take their places before the window is shown: one shown
    // without a place is first sized to what its words ask for, a size the
    // layout then throws away.
    Form_Resize(true);

    // Set around show() so the resize events that the show sends return early from Form_Resize and
    // leave the places just computed.
    mbolLoading = true;
    // Without a notification area a hidden start would leave nothing to click.
    if (!startsHidden(mCtx.commandLine) || !TrayReachable())
        show();
    mbolLoading = false;

    imgTitle->setPixmap(mPictures.GetPicture(QStringLiteral("LOGO")));
    imgClose->setPixmap(mPictures.GetPicture(QStringLiteral("CLOSE")));

    const QString minNodes = mCtx.settings().GetSetting(QStringLiteral("Settings"),
                                                        QStringLiteral("MINNODES"), QString());
    // A stored value gets a leading bar, for example "A|B" becomes "|A|B"; an empty one stays
    // empty.
    mUserTree->mMinNodes = minNodes.isEmpty() ? QString() : QLatin1Char('|') + minNodes;
    mUserTree->FillUserlist();
    // After a crowd has left, the tree is made anew in the pages given back.
    if (mCtx.startForm) {
        // The callbacks hold guarded pointers, so once the tree is destroyed they do nothing.
        mCtx.startForm->presence().departures().alsoRepack(
            [tree = QPointer<UserTree>(mUserTree)] {
                if (tree)
                    tree->LetGo();
            },
            [tree = QPointer<UserTree>(mUserTree)] {
                if (tree)
                    tree->PutBack();
            });
    }
    // From here on Form_Unload saves the reminder file and the expanded groups, and RefreshTree
    // rebuilds.
    mTreeLoaded = true;

    mCtx.settings().SaveSetting(QStringLiteral("Previous"), QStringLiteral("Previous"),
                                QString::number(winId()));
    fraReminders->hide();
    fraNotes->hide();
    NotesRemindersLink &notes = mCtx.notesReminders();
    notes.LoadReminderFile();
    // Set directly, not through SelectTab; buildFrame already gave the user tab its chosen
    // picture.
    mSelectedTab = QStringLiteral("1");
    mbolLoading = false;
    notes.StartReminderClock();
    // The controls take their places now; the place the window was given is
    // kept as it is, even when it leaves most of the window off the screen.
    Form_Resize(true);
    // The panes behind the other two tabs are hidden: they are made, the day
    // plan and the notes filled and the start-up notes opened once the window
    // is on screen (a tenth of the work of the start before it, which a busy
    // desk makes the user wait for). No tab is chosen before; anything that
    // needs a pane sooner makes it then.
    AfterFirstPaint::Run(this, [this] { loadPanes(); });
}

// Runs once after the first paint: the panes go into their frames before the shown date's
// reminders and the notes are loaded into them.
void frmUsers::loadPanes()
{
    placePanes();
    NotesRemindersLink &notes = mCtx.notesReminders();
    notes.LoadSpcReminders(notes.shownDate());
    notes.LoadNotes();
    notes.OpenStartupNotes();
}

void frmUsers::AttachFormBorder()
{
    CFormBorder border;
    border.setClient(this);
    border.setTitlebar(false);
}

// For example, at 15 twips a pixel a stored left of 1510 twips becomes round(100.67), that is 101
// pixels, and saving writes 1515, so one round trip may move a stored value by up to half a
// pixel's twips.
void frmUsers::RestoreWindowPosition()
{
    const StoredPosition::Place place =
        StoredPosition::PullOntoScreen(StoredPosition::Read(mCtx.settings()), screenTwips());
    setGeometry(qRound(place.left / double(kUsersTwips)), qRound(place.top / double(kUsersTwips)),
                qRound(place.width / double(kUsersTwips)),
                qRound(place.height / double(kUsersTwips)));
    mPositionLoaded = true;
}

void frmUsers::SaveWindowPosition()
{
    const QRect r = geometry();
    StoredPosition::Write(mCtx.settings(), {r.left() * kUsersTwips, r.top() * kUsersTwips,
                                            r.width() * kUsersTwips, r.height() * kUsersTwips});
}

bool frmUsers::Form_Unload()
{
    if (Tag != QLatin1String("C")) {
        hideToTray();
        return false;
    }
    if (mPositionLoaded)
        SaveWindowPosition();
    if (mTreeLoaded)
        mCtx.notesReminders().SaveReminderFile();
    if (mTreeLoaded)
        mUserTree->SaveExpandedNodes();
    return true;
}

// A close with any other Tag is refused and becomes the close button's action, so the window is
// hidden, not destroyed.
void frmUsers::closeEvent(QCloseEvent *event)
{
    if (Tag == QLatin1String("C")) {
        event->accept();
        return;
    }
    event->ignore();
    imgClose_Click();
}

// Without a tray icon a hidden window could not be brought back, so it is minimised instead.
void frmUsers::hideToTray()
{
    if (TrayReachable())
        hide();
    else
        showMinimized();
}

void frmUsers::imgClose_Click()
{
    SelectTab(1);
    hideToTray();
}

void frmUsers::CloseProgram()
{
    // The close button goes back to its plain picture and state whether or not the exit then goes
    // ahead.
    mCloseTag = QStringLiteral("0");
    imgClose->setPixmap(mPictures.GetPicture(QStringLiteral("CLOSE")));
    const frmUserOpt *options = mCtx.UserOpt ? &UserOptForm(mCtx) : nullptr;
    // Without the options form or the start form the command does nothing.
    if (!options || !mCtx.startForm)
        return;
    if (options->chkPlugIn.Value == 1 && mCtx.PluginConnected) {
        mCtx.prompt().notify(
            QStringLiteral("This Application is in use by Velmora-Plugin for Microsoft Outlook!\n"
                           "You cannot Exit unless MS-Outlook is closed."),
            kUsersTitle, PromptService::Icon::Information);
        return;
    }
    if (options->ChkGenOpt[GenOpt::AskOnExit].Value == 1 &&
        mCtx.prompt().ask(QStringLiteral("Are you sure to exit from Velmora?"), kUsersTitle,
                          PromptService::Buttons::YesNo,
                          PromptService::Icon::Question) != PromptService::Answer::Yes)
        return;
    mCtx.startForm->Form_Unload();
}

void frmUsers::RefreshTree()
{
    if (!mTreeLoaded)
        return;
    mUserTree->SaveExpandedNodes();
    mUserTree->FillUserlist();
}

ChatWindow *frmUsers::ShowUserChat(const QString &ip)
{
    if (!mCtx.CurrentUser || ip == mCtx.CurrentUser->HostIp)
        return nullptr;
    const UserPtr user = mCtx.Users.value(ip);
    if (!user)
        return nullptr;
    ChatWindow *chat =
        WindowRegistry::OpenChatWindow(mCtx, user->Username(), user->Hostname(), user->HostIp);
    // A chat object without a widget also gives null.
    QWidget *window = chat ? chat->widget() : nullptr;
    if (!window)
        return nullptr;
    window->show();
    // show() alone leaves a minimised window minimised, so the restore is done here.
    if (window->isMinimized())
        window->showNormal();
    window->activateWindow();
    chat->focusInput();
    return chat;
}

void frmUsers::OpenSelectedNode()
{
    const QTreeWidgetItem *item = mTvwUsers->currentItem();
    if (!item)
        return;
    // User nodes (U) open a chat and offline nodes (O) a message window; a group or any other tag
    // does nothing.
    const QString tag = UserTree::Tag(item);
    const QString key = UserTree::Key(item);
    if (tag == QLatin1String("U")) {
        // Empties the typing box and gives it the saved chat font, as the
        // chat window's own load does.
        if (ChatWindow *chat = ShowUserChat(key))
            chat->clearInput();
    } else if (tag == QLatin1String("O")) {
        WindowRegistry::ShowInstantMessageWindow(mCtx, key, false);
    }
}

bool frmUsers::Form_KeyDown(int key, Qt::KeyboardModifiers shift)
{
    // Only Shift, Ctrl and Alt are kept, so keypad or Meta flags do not change which branch is
    // taken.
    shift &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if ((shift & Qt::ControlModifier) && (shift & Qt::ShiftModifier))
        return true; // the chat shortcut keys, read elsewhere
    // Alt+F4 hides the window but is not swallowed, so the event carries on.
    if (shift == Qt::AltModifier && key == Qt::Key_F4) {
        imgClose_Click();
        return false;
    }
    // Only Ctrl alone goes on, and every Ctrl key, listed below or not, is then swallowed by the
    // final return.
    if (shift != Qt::ControlModifier)
        return false;
    switch (key) {
    case Qt::Key_F:
        // Any value but "0" counts as expanded, so the first Ctrl+F collapses every group.
        if (mExpandAll != QLatin1String("0")) {
            mUserTree->ExpandAllNodes(QStringLiteral("collapse"));
            mExpandAll = QStringLiteral("0");
        } else {
            mUserTree->ExpandAllNodes(QStringLiteral("expand"));
            mExpandAll = QStringLiteral("1");
        }
        break;
    case Qt::Key_U:
        imgFlyOver_Click(1);
        break;
    case Qt::Key_O:
        imgFlyOver_Click(2);
        break;
    case Qt::Key_G:
        imgFlyOver_Click(3);
        break;
    case Qt::Key_S:
        imgFlyOver_Click(4);
        break;
    default:
        break;
    }
    return true;
}

bool frmUsers::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees every key before its controls do.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Without this, pressing Ctrl alone would reach the Ctrl branch of Form_KeyDown and be
        // swallowed.
        if (key->key() == Qt::Key_Control || key->key() == Qt::Key_Shift ||
            key->key() == Qt::Key_Alt)
            return false;
        return Form_KeyDown(key->key(), key->modifiers());
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Ctrl with a key is the window's own; Ctrl+Shift stays free for the
        // program's chat shortcut keys.
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers shift =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // Accepting the override makes Qt deliver the Ctrl key here as a key press, not fire a
        // shortcut with it; returning false lets it go on.
        if (shift == Qt::ControlModifier)
            event->accept();
        return false;
    }
    return frameEvent(watched, event);
}

void frmUsers::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmUsers::Form_Resize(bool keepPlace)
{
    // Skipped while loading and while minimised, since a minimised window's geometry is not one to
    // lay out from.
    if (mbolLoading || isMinimized())
        return;
    FrameLayout::Input in;
    const QRect g = geometry();
    in.window = QRect(g.left() * kUsersTwips, g.top() * kUsersTwips, g.width() * kUsersTwips,
                      g.height() * kUsersTwips);
    in.screen = screenTwips();
    // The status label's preferred size goes in so the layout can stand the picture beside its
    // right edge.
    in.lblstatus = lblstatus->sizeHint() * kUsersTwips;
    const FrameLayout layout = FrameLayout::compute(in);
    if (!keepPlace && layout.position != in.window.topLeft())
        move(layout.position / kUsersTwips);
    // A size change places nothing now: the resize sends a resize event that lays out again at the
    // new size, and only that pass is stored in mLayout and applied.
    if (layout.resizeTo) {
        resize(*layout.resizeTo / kUsersTwips);
        // A hidden window gets its resize event only when shown.
        if (!isVisible())
            Form_Resize(keepPlace);
        return;
    }
    // mLayout is what the fly-over code measures hot spots and the pointer against.
    mLayout = layout;
    applyLayout(layout);
}
