#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What the core needs of a group-chat window; the group-chat subsystem's
// window implements it.
class GroupChatWindow
{
public:
    virtual ~GroupChatWindow() = default;
    virtual QWidget *widget() = 0;

    // "Remote" when another member removed this user: the window then does not
    // announce its own leaving as it closes.
    QString mRemovemethod;

    // True when key (a member's address) belongs to this conversation here: only
    // members may remove, talk or type in it.
    virtual bool IsMember(const QString &key) const
    {
        (void)key;
        return false;
    }
    // True when the member tree shows key: invitations skip such users.
    virtual bool HasMemberNode(const QString &key) const { return IsMember(key); }
    virtual void AddGroupUser(const QString &lhost) = 0;
    virtual void RemoveGroupUser(const QString &lhost) = 0;
    // The whole text of a received message piece; shown once its last piece is in.
    virtual void DisplayMessage(const QString &lData) = 0;
    // The whole text of a received typing notice.
    virtual void ChangeStatus(const QString &lData) = 0;

    // Adds the on-line user of that key and sends him the invitation with the
    // current members; the menus and the note sender use it.
    virtual void InviteUser(const QString &key) { (void)key; }
    // Shows a note's plain text under the local user's name and sends it to
    // every listed member but this copy.
    virtual void SendNotesToGroupUser(const QString &notes, const QStringList &userIps)
    {
        (void)notes;
        (void)userIps;
    }
};
