#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class AppContext;
class GroupChatWindow;
class QAction;
class QMenu;
class QTreeWidgetItem;
class ChatWindow;
class SettingsWindows;
class frmAbout;
class frmUsers;

// The pop-up menus of the main window: the main menu (the tray icon's, and the
// user tree's beside the nodes or on a group), the user menu of a user's node,
// the help menu and the notes and reminders menus. Item visibility stays as
// the last pop-up left it; whoever pops a menu up prepares it first.
class MainMenus : public QObject
{
    Q_OBJECT
public:
    MainMenus(AppContext &ctx, SettingsWindows &settings, QObject *parent = nullptr);
    ~MainMenus() override;

    // The window whose tree the commands act on.
    void setUsersWindow(frmUsers *window) { mUsers = window; }

    // Prepares the menu for a right-click in the user tree: null for a click
    // beside the nodes. Answers the menu to pop up, or null for none.
    QMenu *PrepareTreeMenu(const QTreeWidgetItem *node);
    // Prepares the main menu for the notification-area icon.
    QMenu *PrepareTrayMenu();

    QMenu *mnuOlMsg;
    QAction *mnuMakeWinToTop, *mnuSep1, *mnuGroupChat, *mnuRefresh, *mnuSep2, *mnuOpenRecFiles,
        *mnuSettings, *mnuViewLog, *mnuFilterGroups, *mnuSep7, *mnuOpen, *mnuExit;
    // "0": Open shows the main window; "1": Open acts on the tree's selected node.
    QString mnuOpenTag = QStringLiteral("0");

    QMenu *mnuUsers;
    QAction *mnuUsrChat, *mnuUsrInsMsg, *mnuUsrFileTransfer, *mnuSep8, *mnuUsrGrpChat,
        *mnuUsrRefUsers, *mnuSep9, *mnuFilterUsers, *mnuUsrSaveToOffline, *mnuUsrRemFrmOffUsr,
        *mnuSep10, *mnuUsrSettings, *mnuUsrLog, *mnuSep11, *mnuUsrProperties, *mnuSep12;

    QMenu *mnHelp;
    QAction *mnHelpAboutus, *mnuSepHelp, *mnuShowHelp, *mnuSupport;

    QMenu *mnuReminders;
    QAction *mnuNewReminder, *mnuOpenReminder, *mnuDeleteReminder, *mnuReminderSep,
        *mnuRefReminders;

    QMenu *mnuNotes;
    QAction *mnuSendNotes, *mnuNoteSep1, *mnuNewNote, *mnuOpenNote, *mnuDeleteNote, *mnuNoteSep2,
        *mnuArrangeNotes, *mnuNoteSep3, *mnuRefNotes;

    // The commands.
    void mnuOpen_Click();
    void mnuGroupChat_Click();
    void mnuRefresh_Click();
    void mnuFilterGroups_Click();
    void mnuFilterUsers_Click();
    void mnuMakeWinToTop_Click();
    void mnuOpenRecFiles_Click();
    void mnuSettings_Click();
    void mnuViewLog_Click();
    void mnuExit_Click();
    void mnuUsrChat_Click();
    void mnuUsrInsMsg_Click();
    void mnuUsrFileTransfer_Click();
    void mnuUsrGrpChat_Click();
    void mnuUsrSaveToOffline_Click();
    void mnuUsrRemFrmOffUsr_Click();
    void mnuUsrProperties_Click();
    void mnHelpAboutus_Click();
    void mnuShowHelp_Click();
    void mnuSupport_Click();
    void mnuArrangeNotes_Click();

    // Invitations into a group conversation, through the invitation menus:
    // the active members of a department, one user, or every user but this copy.
    void InviteGroup(GroupChatWindow &window, const QString &group);
    void InviteSelectedUser(GroupChatWindow &window, const QString &ip);
    void InviteAllGroupUsers();

    // The address the Support command writes to.
    static QString SupportAddress();

signals:
    // Opens the user properties dialog: a user on line by his address, an
    // offline user by his key (the address then "").
    void ShowProperties(const QString &ip, const QString &offlineKey);

private:
    struct Item
    {
        QAction *MainMenus::*member;
        const char *caption; // "-" for a separator
    };
    QMenu *fill(const QString &title, std::initializer_list<Item> items);
    void build();
    const QTreeWidgetItem *selectedNode() const;
    QString selectedTag() const;
    QString selectedKey() const;
    // Opens the chat window of the selected user on line, its typing notice
    // cleared; null when none.
    ChatWindow *openSelectedChat();
    GroupChatWindow *newGroupChat();
    void openFilterDialog(const QString &mode, const QString &key);

    AppContext &mCtx;
    SettingsWindows &mSettings;
    QPointer<frmUsers> mUsers;
    QPointer<frmAbout> mAbout;
};
