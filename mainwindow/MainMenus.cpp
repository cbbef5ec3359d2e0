/*
 * Builds the main window's five popup menus and carries out their commands. The constructor calls
 * build. build creates each menu with fill, which stores every action, separators included, in the
 * member named by a pointer-to-member so that later code can show or hide it. build then connects
 * each action to a _Click slot or relays it to the notes-and-reminders link. Before a menu pops
 * up, PrepareTrayMenu or PrepareTreeMenu sets which items are visible and sets mnuOpenTag. The
 * same mnuOlMsg menu serves the tray, empty tree space and group nodes. When an item is clicked,
 * the handler reads the tree's selection again through selectedNode, and most handlers do nothing
 * if mUsers is null.
 */
#include "mainwindow/MainMenus.h"

#include "core/AppContext.h"
#include "core/ChatWindow.h"
#include "core/GroupChatWindow.h"
#include "core/GroupMenuLink.h"
#include "core/ModCommon.h"
#include "core/ModOffline.h"
#include "core/NotesRemindersLink.h"
#include "core/WindowFactory.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "mainwindow/UserTree.h"
#include "mainwindow/frmUsers.h"
#include "mainwindow/tvwUsers.h"
#include "settings/SettingsWindows.h"
#include "settings/frmAbout.h"
#include "settings/frmFilterUpdate.h"
#include "settings/frmUserOpt.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Node tags from UserTree::Tag for group, user and offline-user nodes. They are compared exactly,
// unlike mnuOpenTag.
const QLatin1String kGroupTag("G");
const QLatin1String kUserTag("U");
const QLatin1String kOfflineTag("O");
const QString kMenusTitle = QStringLiteral("Velmora");

// Case-insensitive; used only for mnuOpenTag.
bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void show(std::initializer_list<QAction *> items, bool visible)
{
    for (QAction *a : items)
        a->setVisible(visible);
}

} // namespace

MainMenus::MainMenus(AppContext &ctx, SettingsWindows &settings, QObject *parent)
    : QObject(parent)
    , mCtx(ctx)
    , mSettings(settings)
{
    build();
}

MainMenus::~MainMenus()
{
    delete mAbout.data();
    // fill creates each menu without a parent, so these deletes are what frees them.
    for (QMenu *menu : {mnuOlMsg, mnuUsers, mnHelp, mnuReminders, mnuNotes})
        delete menu;
}

QMenu *MainMenus::fill(const QString &title, std::initializer_list<Item> items)
{
    auto *menu = new QMenu(title);
    for (const Item &item : items) {
        const QString caption = QString::fromLatin1(item.caption);
        // item.member names the QAction* member that receives the new action. A caption of "-"
        // makes a separator, which is still stored so it can be hidden later.
        this->*item.member =
            caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    }
    return menu;
}

void MainMenus::build()
{
    mnuOlMsg =
        fill(QStringLiteral("Velmora"), {{&MainMenus::mnuMakeWinToTop, "All &Window on Top"},
                                         {&MainMenus::mnuSep1, "-"},
                                         {&MainMenus::mnuGroupChat, "&Group Chat"},
                                         {&MainMenus::mnuRefresh, "Re&fresh Users"},
                                         {&MainMenus::mnuSep2, "-"},
                                         {&MainMenus::mnuOpenRecFiles, "&Open received files"},
                                         {&MainMenus::mnuSettings, "&Settings"},
                                         {&MainMenus::mnuViewLog, "&View log"},
                                         {&MainMenus::mnuFilterGroups, "Filter &group"},
                                         {&MainMenus::mnuSep7, "-"},
                                         {&MainMenus::mnuOpen, "&Open"},
                                         {&MainMenus::mnuExit, "&Exit"}});
    // Open is the default action that the menu shows first.
    mnuOlMsg->setDefaultAction(mnuOpen);

    mnuUsers = fill(QStringLiteral("Users"),
                    {{&MainMenus::mnuUsrChat, "&Chat"},
                     {&MainMenus::mnuUsrInsMsg, "&Instant Message"},
                     {&MainMenus::mnuUsrFileTransfer, "&File Transfer"},
                     {&MainMenus::mnuSep8, "-"},
                     {&MainMenus::mnuUsrGrpChat, "&Group Chat"},
                     {&MainMenus::mnuUsrRefUsers, "Re&fresh users"},
                     {&MainMenus::mnuSep9, "-"},
                     {&MainMenus::mnuFilterUsers, "Filter &User"},
                     {&MainMenus::mnuUsrSaveToOffline, "Save as a &offline user"},
                     {&MainMenus::mnuUsrRemFrmOffUsr, "&Remove from offline users"},
                     {&MainMenus::mnuSep10, "-"},
                     {&MainMenus::mnuUsrSettings, "&Settings"},
                     {&MainMenus::mnuUsrLog, "&View log"},
                     {&MainMenus::mnuSep11, "-"},
                     {&MainMenus::mnuUsrProperties, "&Properties"},
                     {&MainMenus::mnuSep12, "-"}});
    // These stay hidden until PrepareTreeMenu decides for the node that was clicked.
    mnuUsrSaveToOffline->setVisible(false);
    mnuSep12->setVisible(false);
    mnuUsers->setDefaultAction(mnuUsrProperties);

    mnHelp = fill(QStringLiteral("Help"), {{&MainMenus::mnHelpAboutus, "&About us"},
                                           {&MainMenus::mnuSepHelp, "-"},
                                           {&MainMenus::mnuShowHelp, "&Help"},
                                           {&MainMenus::mnuSupport, "Support"}});

    mnuReminders =
        fill(QStringLiteral("Reminders"), {{&MainMenus::mnuNewReminder, "&New Reminder"},
                                           {&MainMenus::mnuOpenReminder, "&Open Reminder"},
                                           {&MainMenus::mnuDeleteReminder, "&Delete Reminder"},
                                           {&MainMenus::mnuReminderSep, "-"},
                                           {&MainMenus::mnuRefReminders, "Re&fresh Reminders"}});

    mnuNotes = fill(QStringLiteral("Notes"), {{&MainMenus::mnuSendNotes, "&Send to..."},
                                              {&MainMenus::mnuNoteSep1, "-"},
                                              {&MainMenus::mnuNewNote, "&New Note"},
                                              {&MainMenus::mnuOpenNote, "&Open Note"},
                                              {&MainMenus::mnuDeleteNote, "&Delete Note"},
                                              {&MainMenus::mnuNoteSep2, "-"},
                                              {&MainMenus::mnuArrangeNotes, "&Arrange in order"},
                                              {&MainMenus::mnuNoteSep3, "-"},
                                              {&MainMenus::mnuRefNotes, "Re&fresh Notes"}});
    // It starts checked, which mnuArrangeNotes_Click turns into arranging from the top (mode 2).
    mnuArrangeNotes->setCheckable(true);
    mnuArrangeNotes->setChecked(true);

    // Connects triggered to a member slot that takes no arguments.
    const auto on = [this](QAction *a, void (MainMenus::*command)()) {
        connect(a, &QAction::triggered, this, command);
    };
    on(mnuMakeWinToTop, &MainMenus::mnuMakeWinToTop_Click);
    on(mnuGroupChat, &MainMenus::mnuGroupChat_Click);
    on(mnuRefresh, &MainMenus::mnuRefresh_Click);
    on(mnuOpenRecFiles, &MainMenus::mnuOpenRecFiles_Click);
    on(mnuSettings, &MainMenus::mnuSettings_Click);
    on(mnuViewLog, &MainMenus::mnuViewLog_Click);
    on(mnuFilterGroups, &MainMenus::mnuFilterGroups_Click);
    on(mnuOpen, &MainMenus::mnuOpen_Click);
    on(mnuExit, &MainMenus::mnuExit_Click);
    on(mnuUsrChat, &MainMenus::mnuUsrChat_Click);
    on(mnuUsrInsMsg, &MainMenus::mnuUsrInsMsg_Click);
    on(mnuUsrFileTransfer, &MainMenus::mnuUsrFileTransfer_Click);
    on(mnuUsrGrpChat, &MainMenus::mnuUsrGrpChat_Click);
    // The Users menu's refresh, settings and log items reuse the main menu's handlers.
    on(mnuUsrRefUsers, &MainMenus::mnuRefresh_Click);
    on(mnuFilterUsers, &MainMenus::mnuFilterUsers_Click);
    on(mnuUsrSaveToOffline, &MainMenus::mnuUsrSaveToOffline_Click);
    on(mnuUsrRemFrmOffUsr, &MainMenus::mnuUsrRemFrmOffUsr_Click);
    on(mnuUsrSettings, &MainMenus::mnuSettings_Click);
    on(mnuUsrLog, &MainMenus::mnuViewLog_Click);
    on(mnuUsrProperties, &MainMenus::mnuUsrProperties_Click);
    on(mnHelpAboutus, &MainMenus::mnHelpAboutus_Click);
    on(mnuShowHelp, &MainMenus::mnuShowHelp_Click);
    on(mnuSupport, &MainMenus::mnuSupport_Click);
    on(mnuArrangeNotes, &MainMenus::mnuArrangeNotes_Click);

    // The notes and reminders commands only relay to their panes.
    const auto relay = [this](QAction *a, std::function<void(NotesRemindersLink &)> command) {
        // The link is fetched from mCtx each time the action fires, not when build runs. The
        // command is captured by value.
        connect(a, &QAction::triggered, this, [this, command] { command(mCtx.notesReminders()); });
    };
    // The operation codes follow the captions: 0 for New, 1 for Open and 2 for Delete. The note
    // commands use the same codes.
    relay(mnuNewReminder, [](NotesRemindersLink &l) { l.DoReminderOperations(0); });
    relay(mnuOpenReminder, [](NotesRemindersLink &l) { l.DoReminderOperations(1); });
    relay(mnuDeleteReminder, [](NotesRemindersLink &l) { l.DoReminderOperations(2); });
    // Reloads the reminders for the date the pane is showing now.
    relay(mnuRefReminders, [](NotesRemindersLink &l) { l.LoadSpcReminders(l.shownDate()); });
    relay(mnuNewNote, [](NotesRemindersLink &l) { l.DoNoteOperations(0); });
    relay(mnuOpenNote, [](NotesRemindersLink &l) { l.DoNoteOperations(1); });
    relay(mnuDeleteNote, [](NotesRemindersLink &l) { l.DoNoteOperations(2); });
    relay(mnuRefNotes, [](NotesRemindersLink &l) { l.LoadNotes(); });
    relay(mnuSendNotes, [](NotesRemindersLink &l) { l.SendNotes(); });
}

QMenu *MainMenus::PrepareTrayMenu()
{
    // The tray menu offers window-on-top and Exit and hides the group filter. Tag "0" makes Open
    // bring the users window forward instead of opening a node.
    show({mnuMakeWinToTop, mnuSep1, mnuSep7, mnuExit}, true);
    mnuFilterGroups->setVisible(false);
    mnuOpenTag = QStringLiteral("0");
    mnuOlMsg->setDefaultAction(mnuOpen);
    return mnuOlMsg;
}

// Returns mnuOlMsg for empty space or a group node and mnuUsers for user or offline nodes. Any
// other tag returns null.
QMenu *MainMenus::PrepareTreeMenu(const QTreeWidgetItem *node)
{
    if (!node) {
        show({mnuMakeWinToTop, mnuSep1, mnuSep7}, true);
        mnuFilterGroups->setVisible(false);
        // Exit lives in the icon's menu; with no notification area to hold
        // the icon, this is the only menu left that can offer it.
        mnuExit->setVisible(mUsers && mUsers->TrayReachable && !mUsers->TrayReachable());
        mnuOpenTag = QStringLiteral("1");
        mnuOlMsg->setDefaultAction(mnuOpen);
        return mnuOlMsg;
    }
    const QString tag = UserTree::Tag(node);
    const QString key = UserTree::Key(node);
    if (tag == kGroupTag) {
        // A group node hides window-on-top and Exit and offers the group filter instead.
        show({mnuMakeWinToTop, mnuSep1, mnuExit}, false);
        show({mnuSep7, mnuFilterGroups}, true);
        mnuOpenTag = QStringLiteral("1");
        mnuOlMsg->setDefaultAction(mnuOpen);
        return mnuOlMsg;
    }
    // Offline nodes get instant message, file transfer and remove, and lose chat and group chat.
    // Save-to-offline is hidden because the node is already offline.
    if (tag == kOfflineTag) {
        show({mnuUsrInsMsg, mnuUsrFileTransfer, mnuSep8, mnuFilterUsers, mnuUsrProperties, mnuSep9,
              mnuSep11, mnuUsrRemFrmOffUsr},
             true);
        show({mnuUsrChat, mnuUsrGrpChat, mnuSep12, mnuUsrSaveToOffline}, false);
    } else if (tag == kUserTag) {
        // Instant message is hidden for every online user node.
        mnuUsrInsMsg->setVisible(false);
        show({mnuUsrGrpChat, mnuUsrProperties, mnuSep11}, true);
        // A user node's key is compared with the current user's HostIp. A match is the user's own
        // node, which keeps only group chat, properties and the items this method never changes.
        const bool own = mCtx.CurrentUser && key == mCtx.CurrentUser->HostIp;
        if (!own) {
            show({mnuUsrChat, mnuUsrFileTransfer, mnuSep8, mnuFilterUsers, mnuSep9}, true);
            show({mnuSep12, mnuUsrRemFrmOffUsr}, false);
            const UserPtr user = mCtx.Users.value(key);
            // listed means the user's key, upper-cased, is already in lvwLastUsers. A key missing
            // from Users gives a null user, so listed is false and Save is offered.
            const bool listed = user && mCtx.lvwLastUsers.contains(user->userKey().toUpper());
            mnuUsrSaveToOffline->setVisible(!listed);
            if (listed)
                mnuSep9->setVisible(false);
        } else {
            show({mnuUsrChat, mnuUsrFileTransfer, mnuSep8, mnuSep12, mnuFilterUsers,
                  mnuUsrRemFrmOffUsr, mnuUsrSaveToOffline, mnuSep9},
                 false);
        }
    } else {
        return nullptr;
    }
    mnuUsers->setDefaultAction(mnuUsrProperties);
    return mnuUsers;
}

const QTreeWidgetItem *MainMenus::selectedNode() const
{
    if (!mUsers)
        return nullptr;
    const QTreeWidgetItem *node = mUsers->TreeControl().currentItem();
    // The current item counts only while it is also selected. Otherwise every handler sees an
    // empty tag and key and does nothing for a node.
    return node && node->isSelected() ? node : nullptr;
}

QString MainMenus::selectedTag() const
{
    const QTreeWidgetItem *node = selectedNode();
    return node ? UserTree::Tag(node) : QString();
}

QString MainMenus::selectedKey() const
{
    const QTreeWidgetItem *node = selectedNode();
    return node ? UserTree::Key(node) : QString();
}

GroupChatWindow *MainMenus::newGroupChat()
{
    // Can return null; every caller checks before inviting.
    return mCtx.windows().OpenGroupChat(QString());
}

void MainMenus::InviteGroup(GroupChatWindow &window, const QString &group)
{
    mCtx.groupMenu().InviteGroup(&window, group);
}

void MainMenus::InviteSelectedUser(GroupChatWindow &window, const QString &ip)
{
    mCtx.groupMenu().InviteSelectedUser(&window, ip);
}

void MainMenus::InviteAllGroupUsers()
{
    GroupChatWindow *window = nullptr;
    mCtx.groupMenu().InviteAllGroupUsers(window);
}

void MainMenus::mnuOpen_Click()
{
    // Any tag other than "1", such as the tray's "0", restores the users window. It leaves the
    // minimised state first so that raise and activate work on a visible window.
    if (!sameText(mnuOpenTag, QStringLiteral("1"))) {
        if (!mUsers)
            return;
        if (mUsers->isMinimized())
            mUsers->showNormal();
        mUsers->show();
        mUsers->raise();
        mUsers->activateWindow();
        return;
    }
    // Open on a group node starts a group chat and invites the group by its key.
    if (selectedTag() == kGroupTag) {
        if (GroupChatWindow *window = newGroupChat())
            InviteGroup(*window, selectedKey());
        return;
    }
    if (mUsers)
        mUsers->OpenSelectedNode();
}

void MainMenus::mnuGroupChat_Click()
{
    GroupChatWindow *window = newGroupChat();
    // Window-on-top is visible for the tray and empty-space menus, so those open a group chat with
    // no invite. Only the group-node menu goes on to invite.
    if (mnuMakeWinToTop->isVisible() || !window)
        return;
    const QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    // The node reads " SALES (3)": the name stands before the count.
    const QString text = node->text(0);
    // Example: " SALES (3)" has " (" at index 6. left(6) gives " SALES", and trimmed gives
    // "SALES". A text without " (" gives an empty group, so no one is invited.
    const qsizetype count = text.lastIndexOf(QLatin1String(" ("));
    QString group = count < 0 ? QString() : text.left(count).trimmed();
    if (!group.isEmpty())
        mCtx.groupMenu().InviteSelectedGroup(window, group);
}

void MainMenus::mnuRefresh_Click()
{
    // The start form refreshes first. Then the first top-level node, if there is one, becomes
    // current.
    if (mCtx.startForm)
        mCtx.startForm->mnuRefresh_Click();
    if (!mUsers)
        return;
    tvwUsers &tree = mUsers->TreeControl();
    if (QTreeWidgetItem *first = tree.topLevelItem(0))
        tree.setCurrentItem(first);
}

void MainMenus::openFilterDialog(const QString &mode, const QString &key)
{
    if (!mCtx.UserOpt)
        return;
    // "User" picks the user filter list; any other mode picks the group list.
    const bool user = mode == QLatin1String("User");
    const FilterList &list =
        user ? UserOptForm(mCtx).lsvFilterUsers : UserOptForm(mCtx).lsvFilterGrps;
    const qsizetype found = list.Find(key);
    // An existing filter for the key opens for editing. Otherwise an add dialog opens with the
    // matching combo entry preselected, compared case-insensitively. If nothing matches, the combo
    // keeps its own choice.
    if (found >= 0) {
        frmFilterUpdate::OpenToEdit(mCtx, mode, list.item(found));
        return;
    }
    frmFilterUpdate *dialog = frmFilterUpdate::OpenToAdd(mCtx, mode);
    if (!dialog)
        return;
    QComboBox *combo = user ? dialog->cboUsers : dialog->cboGroups;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).toUpper() == key.toUpper()) {
            combo->setCurrentIndex(i);
            break;
        }
    }
    combo->setFocus();
}

void MainMenus::mnuFilterGroups_Click()
{
    // The group's key is passed as it is.
    if (selectedNode())
        openFilterDialog(QStringLiteral("Group"), selectedKey());
}

void MainMenus::mnuFilterUsers_Click()
{
    const QString tag = selectedTag();
    if (tag.isEmpty() || tag == kGroupTag)
        return;
    // An offline node's key is upper-cased. A user node's key is replaced by that user's userKey,
    // and nothing happens if the user is not in Users.
    QString key = selectedKey().toUpper();
    if (tag == kUserTag) {
        const UserPtr user = mCtx.Users.value(selectedKey());
        if (!user)
            return;
        key = user->userKey();
    }
    openFilterDialog(QStringLiteral("User"), key);
}

void MainMenus::mnuMakeWinToTop_Click()
{
    // Every visible top-level window except popup menus loses its minimised or maximised state and
    // is restacked by SetWindowZOrder.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || qobject_cast<QMenu *>(window))
            continue;
        window->setWindowState(window->windowState() &
                               ~(Qt::WindowMinimized | Qt::WindowMaximized));
        ModCommon::SetWindowZOrder(window);
    }
}

void MainMenus::mnuOpenRecFiles_Click()
{
    if (!mCtx.CurrentUser)
        return;
    // The "Received files" folder inside the current user's documents folder. Nothing happens
    // without a current user.
    const QString folder =
        ModCommon::JoinPath(mCtx.CurrentUser->DocumentsFolder, QStringLiteral("Received files"));
    mCtx.launcher().openUrl(QUrl::fromLocalFile(folder));
}

void MainMenus::mnuSettings_Click()
{
    mSettings.mnuSettings_Click();
}

void MainMenus::mnuViewLog_Click()
{
    mCtx.windows().ShowHistory();
}

void MainMenus::mnuExit_Click()
{
    if (mUsers)
        mUsers->CloseProgram();
}

ChatWindow *MainMenus::openSelectedChat()
{
    // Only user nodes open a chat. The chat's status line is cleared each time.
    if (selectedTag() != kUserTag || !mUsers)
        return nullptr;
    ChatWindow *chat = mUsers->ShowUserChat(selectedKey());
    if (chat)
        chat->clearStatusLine();
    return chat;
}

void MainMenus::mnuUsrChat_Click()
{
    openSelectedChat();
}

void MainMenus::mnuUsrInsMsg_Click()
{
    if (selectedNode())
        WindowRegistry::ShowInstantMessageWindow(mCtx, selectedKey(), false);
}

void MainMenus::mnuUsrFileTransfer_Click()
{
    const QString tag = selectedTag();
    // Offline users go through the instant message window with its last argument true rather than
    // false.
    if (tag == kOfflineTag) {
        WindowRegistry::ShowInstantMessageWindow(mCtx, selectedKey(), true);
        return;
    }
    // The chat window's own "Send file" tool: its dialog, its limit, and one
    // send window per file.
    if (ChatWindow *chat = openSelectedChat())
        chat->DoFileTransfer();
}

void MainMenus::mnuUsrGrpChat_Click()
{
    const QString key = selectedKey();
    if (key.isEmpty())
        return;
    if (GroupChatWindow *window = newGroupChat())
        InviteSelectedUser(*window, key);
}

void MainMenus::mnuUsrSaveToOffline_Click()
{
    if (selectedNode())
        ModOffline::mnuUsrSaveToOffline(mCtx, selectedKey());
}

void MainMenus::mnuUsrRemFrmOffUsr_Click()
{
    if (selectedNode())
        ModOffline::mnuUsrRemFrmOffUsr(mCtx, selectedTag(), selectedKey());
}

void MainMenus::mnuUsrProperties_Click()
{
    // A user node sends its key as the first argument. An offline node sends its upper-cased key
    // as the second. Any other node sends nothing.
    if (selectedTag() == kUserTag)
        emit ShowProperties(selectedKey(), QString());
    else if (selectedTag() == kOfflineTag)
        emit ShowProperties(QString(), selectedKey().toUpper());
}

void MainMenus::mnHelpAboutus_Click()
{
    // The About window is created on first use and reused after that.
    if (!mAbout)
        mAbout = new frmAbout(mCtx);
    mAbout->show();
    mAbout->raise();
    mAbout->activateWindow();
}

void MainMenus::mnuShowHelp_Click()
{
    // When ShellOpen fails, the message depends on whether the help file exists at all.
    if (ModCommon::ShellOpen(mCtx.launcher(), mCtx.HelpFile))
        return;
    // Silence here would look like a menu that does nothing.
    const QString text =
        QFileInfo::exists(mCtx.HelpFile)
            ? QStringLiteral("No program could open the help file %1.").arg(mCtx.HelpFile)
            : QStringLiteral("There is no help to open: the help file %1 is not installed.")
                  .arg(mCtx.HelpFile);
    mCtx.prompt().notify(text, kMenusTitle, PromptService::Icon::Information);
}

// Used both for the mail link and for the fallback message.
QString MainMenus::SupportAddress()
{
    return QStringLiteral("support@velmora.example");
}

void MainMenus::mnuSupport_Click()
{
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(SupportAddress());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"),
                       QStringLiteral("Velmora - Bug report / Suggestions"));
    mail.setQuery(query);
    // If no mail program opens, the user is told the address and subject to use by hand.
    if (!mCtx.launcher().openUrl(mail))
        mCtx.prompt().notify(
            QStringLiteral("No mail program could be started. Please write to "
                           "%1 with the subject \"%2\".")
                .arg(SupportAddress(), query.queryItemValue(QStringLiteral("subject"))),
            kMenusTitle, PromptService::Icon::Information);
}

void MainMenus::mnuArrangeNotes_Click()
{
    // The action has already flipped its check mark: checked now means the
    // list arranges itself from the top.
    mCtx.notesReminders().ArrangeNotes(mnuArrangeNotes->isChecked() ? 2 : 0);
}
