#pragma once

#include <QString>

class GroupChatWindow;

// What the core and the main window ask of the invitation menus of the group
// chat. Every operation does nothing here; the group-chat subsystem overrides
// them. Each invitation acts on the target window it is given.
class GroupMenuLink
{
public:
    virtual ~GroupMenuLink() = default;

    // At start-up, once the local user is in Users and before his group is
    // counted: the menus start following the user list.
    virtual void Form_Load() {}
    // The refresh of the user list: the menus emptied, then seeded again.
    virtual void ClearMenus() {}
    virtual void InitData() {}

    // Invites the on-line, unfiltered users of a department who are not yet
    // in target; a filtered department invites nobody.
    virtual void InviteGroup(GroupChatWindow *target, const QString &lGroup)
    {
        (void)target;
        (void)lGroup;
    }
    // The same, turning the caller's name into upper case first.
    virtual void InviteSelectedGroup(GroupChatWindow *target, QString &lGroup)
    {
        (void)target;
        (void)lGroup;
    }
    // Invites one user who has an entry and is not filtered.
    virtual void InviteSelectedUser(GroupChatWindow *target, const QString &lUserIP)
    {
        (void)target;
        (void)lUserIP;
    }
    // Invites every known user into lFrm; a null lFrm first becomes a new
    // group chat of this copy.
    virtual void InviteAllGroupUsers(GroupChatWindow *&lFrm) { (void)lFrm; }
};
