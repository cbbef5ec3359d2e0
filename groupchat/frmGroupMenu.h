#pragma once

#include "core/GroupMenuLink.h"
#include "core/clsUser.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>

class AppContext;
class QAction;
class QMenu;
class QPoint;
class QWidget;

// The invitation menus of the group chat, never shown as a window: one entry
// per known user and one per department with users on line, following the
// event broker, and the procedures through which group windows, the main
// window and the note sender invite users into a group chat.
//
// Entries are numbered from 1 in the order they were made; element 0 of
// each array is a placeholder, shown only while the array has no other entry.
class frmGroupMenu : public QObject, public GroupMenuLink
{
    Q_OBJECT
public:
    explicit frmGroupMenu(AppContext &ctx);
    ~frmGroupMenu() override;

    void Form_Load() override;
    void ClearMenus() override;
    void InitData() override;
    void InviteGroup(GroupChatWindow *target, const QString &lGroup) override;
    void InviteSelectedGroup(GroupChatWindow *target, QString &lGroup) override;
    void InviteSelectedUser(GroupChatWindow *target, const QString &lUserIP) override;
    void InviteAllGroupUsers(GroupChatWindow *&lFrm) override;

    void mEvent_Usermodify(const UserPtr &luser, int lmode);
    void mEvent_Groupmodify(const QString &lGroup, int lmode);
    // Whether the department has more users on line than filtered ones.
    bool HasUnfilteredGroupUsers(const QString &group) const;
    void FillGroupMenu();

    // The pop-ups of a group window's buttons and member tree. Each sets the
    // target for the time the menu is up; false when there was nothing to show.
    bool PopupGroupMenu(GroupChatWindow *target, const QPoint &globalPos);
    bool PopupUserMenu(GroupChatWindow *target, const QPoint &globalPos);
    void PopupRemoveMenu(GroupChatWindow *target, bool userNode, const QPoint &globalPos);

    // The entries by index; 0 is the placeholder.
    QMap<int, QAction *> mnuGroupName;
    QMap<int, QAction *> mnuUserName;
    QMenu *mnuOnlineGroup = nullptr;
    QMenu *mnuOnlineUser = nullptr;
    QMenu *mnuRemove = nullptr;
    QAction *mnSep = nullptr;
    QAction *mnAllusers = nullptr;
    QAction *mnuRemoveUser = nullptr;
    QAction *mnuRemoveGroup = nullptr;
    // The index of each department's entry, by its name in upper case.
    QHash<QString, int> mGroupCol;
    // The target window of the menu that is up.
    QPointer<QWidget> mHandle;

private:
    QAction *addEntry(QMap<int, QAction *> &entries, QMenu *menu, QAction *before,
                      const QString &caption, const QString &tag);
    void removeEntry(QMap<int, QAction *> &entries, int index);
    void setGroupCaption(int index, const QString &group, const QString &count);
    void popup(QMenu *menu, GroupChatWindow *target, const QPoint &globalPos);
    GroupChatWindow *target() const;
    void mnuGroupName_Click(const QString &tag);
    void mnuUserName_Click(GroupChatWindow *target, const QString &key);
    void mnAllusers_Click();
    void mnuRemove_Click();
    bool isLocal(const QString &ip) const;

    AppContext &mCtx;
    bool mLoaded = false;
};
