// Membership and the member tree of the group window.
#include "groupchat/frmGroupChat.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/UserDirectory.h"
#include "core/WindowRegistry.h"
#include "groupchat/GroupRecords.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"
#include "widgets/SkinPictures.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using ModCommon::ProperCase;

namespace {

// Keeps the picture name in PictureRole next to the icon, so the name stays readable from the
// item.
void setPicture(const SkinPictures &pictures, QTreeWidgetItem *node, const QString &picture)
{
    node->setData(0, frmGroupChat::PictureRole, picture);
    node->setIcon(0, pictures.icon(picture));
}

} // namespace

// Unknown hosts are ignored. A filtered user is ignored unless it is the current user, whose own
// entry is always added. The pending-text slot is only created if it is absent, so pieces already
// gathered from that member are kept.
void frmGroupChat::AddGroupUser(const QString &lhost)
{
    const UserPtr u = mCtx.Users.value(lhost);
    if (!u)
        return;
    if (u->FilterUser() && u != mCtx.CurrentUser)
        return;
    gInviteList.add(u->HostIp, u->HostIp);
    if (!mPendingText.contains(u->HostIp))
        mPendingText.insert(u->HostIp, QString());
    AddGroupUserNode(*u);
}

// Clears every piece of per-member state before the node goes: invitation, partial message,
// oversize mark and typing notice. The window may then release itself.
void frmGroupChat::RemoveGroupUser(const QString &lhost)
{
    const UserPtr u = mCtx.Users.value(lhost);
    if (!u)
        return;
    gInviteList.remove(u->HostIp);
    mPendingText.remove(u->HostIp);
    mOversized.remove(u->HostIp);
    SetTyping(u->HostIp, false);
    RemoveGroupUserNode(u->HostIp, u->GroupName);
    ReleaseIfEnded();
}

void frmGroupChat::ReleaseIfEnded()
{
    // A joined conversation stays hidden until its first message. Once every
    // other member has left it, none can come, so the window goes rather
    // than hold its place for good.
    if (mClosed || isVisible() || !mCtx.CurrentUser)
        return;
    // The loop returns at the first key other than the user's own. An empty list also lets the
    // window go.
    for (const QString &key : gInviteList.keys()) {
        if (key != mCtx.CurrentUser->HostIp)
            return;
    }
    // Nobody is left to be told of the leaving.
    mRemovemethod = QStringLiteral("Remote");
    // The registry entry is removed only if it still points at this window, so a newer window
    // under the same key keeps its place.
    if (WindowRegistry::Find(mCtx.GroupChats, mGroupkey) == this)
        mCtx.GroupChats.remove(mGroupkey);
    Form_Unload();
    deleteLater();
}

// Existing members and offline or filtered users are not invited. The invitee is sent the active
// members joined by ';'. It is not in that list itself, because it is added to gInviteList only
// afterwards.
void frmGroupChat::InviteUser(const QString &key)
{
    if (gInviteList.contains(key))
        return;
    // Only a user on line whom the filters let in is asked.
    const UserPtr invitee = mCtx.Users.value(key);
    if (!invitee || !invitee->Active || invitee->FilterUser())
        return;
    QStringList members;
    for (const QString &member : gInviteList.keys()) {
        const UserPtr u = mCtx.Users.value(member);
        if (u && u->Active)
            members << u->HostIp;
    }
    GroupRecords::SendGroupInvite(mCtx, invitee->HostIp, mGroupkey, members.join(QLatin1Char(';')));
    AddGroupUser(invitee->HostIp);
}

// A group node removes all its children and a user node removes just that user. The user's own key
// is never listed. Nothing is sent when the list is empty, and the local tree waits for the remove
// record like every other member.
void frmGroupChat::RemoveUser()
{
    const QTreeWidgetItem *node = tvwGroupUsers->currentItem();
    if (!node)
        return;
    const QString ownIp = mCtx.CurrentUser->HostIp;
    const QString tag = node->data(0, TagRole).toString();
    QStringList removed;
    if (tag == QLatin1String("G")) {
        for (int i = 0; i < node->childCount(); ++i) {
            const QString key = node->child(i)->data(0, KeyRole).toString();
            if (key != ownIp)
                removed << key;
        }
    } else if (tag == QLatin1String("U")) {
        const QString key = node->data(0, KeyRole).toString();
        if (key != ownIp)
            removed << key;
    }
    if (removed.isEmpty())
        return;
    // Every member hears it, this copy too: each window changes when its GRV arrives.
    const QString list = removed.join(QLatin1Char(';'));
    for (const QString &member : gInviteList.keys())
        GroupRecords::SendGroupRemove(mCtx, member, mGroupkey, list);
}

// Tells every other member, by host, that this user left, with the user's own IP as the removed
// list. Sending is then disabled so nothing more goes out.
void frmGroupChat::SendCloseMessage()
{
    const QString ownIp = mCtx.CurrentUser->HostIp;
    for (const QString &member : gInviteList.keys()) {
        const UserPtr u = mCtx.Users.value(member);
        if (u && u->HostIp != ownIp)
            GroupRecords::SendGroupRemove(mCtx, u->HostIp, mGroupkey, ownIp);
    }
    mRemovemethod = QStringLiteral("Remote");
    rtfmesSend->setEnabled(false);
    cmdSend->setEnabled(false);
}

// Rebuilds the tree from gInviteList. A member now filtered by the options is dropped from the
// invitations too, though never the user's own entry. RememberParticipants runs before the tree is
// cleared.
void frmGroupChat::RefreshGroupUsers()
{
    RememberParticipants();
    tvwGroupUsers->clear();
    const QString ownIp = mCtx.CurrentUser->HostIp;
    for (const QString &key : gInviteList.keys()) {
        const UserPtr u = mCtx.Users.value(key);
        if (!u)
            continue;
        if (u->HostIp != ownIp && mCtx.UserOpt &&
            UserOptForm(mCtx).IsFilterUser(u->userKey(), u->GroupName)) {
            gInviteList.remove(key);
            continue;
        }
        AddGroupUserNode(*u);
    }
}

// Groups are keyed by the upper-cased group name. findNode also matches user nodes, so the "G" tag
// check keeps a user whose key equals a group name from being used as the group. A user already in
// the tree anywhere is not added twice, but the group's count is refreshed each time.
void frmGroupChat::AddGroupUserNode(const clsUser &u)
{
    const QString group = u.GroupName.toUpper();
    QTreeWidgetItem *groupNode = findNode(group);
    if (!groupNode || groupNode->data(0, TagRole).toString() != QLatin1String("G")) {
        groupNode = new QTreeWidgetItem(tvwGroupUsers);
        groupNode->setData(0, KeyRole, group);
        groupNode->setData(0, TagRole, QStringLiteral("G"));
        setPicture(*mPictures, groupNode, QStringLiteral("USERSDOWN"));
        QFont bold = groupNode->font(0);
        bold.setBold(true);
        groupNode->setFont(0, bold);
        groupNode->setExpanded(true);
    }
    if (!findNode(u.HostIp)) {
        auto *node = new QTreeWidgetItem(groupNode);
        node->setData(0, KeyRole, u.HostIp);
        node->setData(0, TagRole, QStringLiteral("U"));
        node->setText(0, ProperCase(UserDirectory::GetUserDisplayName(mCtx, u.HostIp)));
        setPicture(*mPictures, node, u.UserGender.toUpper());
    }
    countGroupNode(groupNode);
}

// Deleting a null item does nothing, and a deleted item leaves the tree. A group left with no
// children is removed; otherwise its count is updated.
void frmGroupChat::RemoveGroupUserNode(const QString &key, const QString &group)
{
    RememberParticipants();
    delete findNode(key);
    QTreeWidgetItem *groupNode = findNode(group.toUpper());
    if (!groupNode || groupNode->data(0, TagRole).toString() != QLatin1String("G"))
        return;
    if (groupNode->childCount() == 0)
        delete groupNode;
    else
        countGroupNode(groupNode);
}

void frmGroupChat::countGroupNode(QTreeWidgetItem *group)
{
    // For example, a group with two members shows its proper-cased key followed by " (2)".
    group->setText(0, ProperCase(group->data(0, KeyRole).toString()) +
                          QStringLiteral(" (%1)").arg(group->childCount()));
}

// Walks every item depth first and returns the first whose KeyRole matches. Groups and users share
// that role.
QTreeWidgetItem *frmGroupChat::findNode(const QString &key) const
{
    for (QTreeWidgetItemIterator it(tvwGroupUsers); *it; ++it) {
        if ((*it)->data(0, KeyRole).toString() == key)
            return *it;
    }
    return nullptr;
}

// Messages go to the user nodes in the tree, not to gInviteList, and always leave out the user's
// own key.
QStringList frmGroupChat::recipients() const
{
    QStringList keys;
    for (QTreeWidgetItemIterator it(tvwGroupUsers); *it; ++it) {
        const QString key = (*it)->data(0, KeyRole).toString();
        if ((*it)->data(0, TagRole).toString() == QLatin1String("U") &&
            key != mCtx.CurrentUser->HostIp)
            keys << key;
    }
    return keys;
}

void frmGroupChat::mEvent_Usermodify(const UserPtr &luser, int lmode)
{
    if (!luser)
        return;
    QTreeWidgetItem *node = findNode(luser->HostIp);
    switch (lmode) {
    // Only a member's removal is acted on.
    case clsEvent::UserRemoved:
        if (!gInviteList.contains(luser->HostIp))
            return;
        gInviteList.remove(luser->HostIp);
        RemoveGroupUserNode(luser->HostIp, luser->GroupName);
        ReleaseIfEnded();
        return;
    case clsEvent::NameChanged:
        if (node)
            node->setText(0, ProperCase(UserDirectory::GetUserDisplayName(mCtx, luser->HostIp)));
        return;
    case clsEvent::GenderChanged:
        if (node)
            setPicture(*mPictures, node, luser->UserGender.toUpper());
        return;
    default:
        return;
    }
}

void frmGroupChat::tvwGroupUsers_Expanded(QTreeWidgetItem *item, bool expanded)
{
    if (item->data(0, TagRole).toString() == QLatin1String("G"))
        setPicture(*mPictures, item,
                   expanded ? QStringLiteral("USERSDOWN") : QStringLiteral("USERSUP"));
}
