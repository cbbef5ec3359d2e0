/*
 * Keeps two invitation menus in step with the event broker: a user entry is added, hidden, renamed
 * or removed on each user event, and a department entry with its on-line count on each group
 * event. Entries live in QMaps keyed from 1 with a placeholder at 0, and each user's key is
 * written into that user's MenuIndex so later events and invitations can find the entry. A pop-up
 * records its target window in mHandle, which the entry handlers read through target() and which
 * is cleared, queued, after the menu hides; the Invite procedures instead set and clear mHandle
 * around their own calls. Form_Load has to run before broker events can reach the menus.
 */
#include "groupchat/frmGroupMenu.h"

#include "core/AppContext.h"
#include "core/GroupChatWindow.h"
#include "core/ModCommon.h"
#include "core/UserDirectory.h"
#include "core/WindowFactory.h"
#include "groupchat/frmGroupChat.h"
#include "settings/frmUserOpt.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

using ModCommon::ProperCase;

namespace {

// A caption shows "&" as itself rather than as a shortcut mark.
QString caption(const QString &text)
{
    // "R&D" becomes "R&&D", which a QAction shows as R&D instead of underlining the D.
    QString c = text;
    return c.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

frmGroupMenu::frmGroupMenu(AppContext &ctx)
    : mCtx(ctx)
{
    // The menus have no parent, so the destructor deletes them, and their actions with them.
    mnuOnlineGroup = new QMenu(QStringLiteral("Group"));
    mnuOnlineUser = new QMenu(QStringLiteral("User"));
    mnuRemove = new QMenu(QStringLiteral("Remove user"));
    // The empty placeholders at index 0 keep each map non-empty, which addEntry's lastKey call
    // needs.
    mnuGroupName.insert(0, mnuOnlineGroup->addAction(QString()));
    mnuUserName.insert(0, mnuOnlineUser->addAction(QString()));
    // User entries are inserted before this separator, so All Users stays at the bottom.
    mnSep = mnuOnlineUser->addSeparator();
    mnAllusers = mnuOnlineUser->addAction(QStringLiteral("All Users"));
    mnuRemoveUser = mnuRemove->addAction(QStringLiteral("Remove user"));
    mnuRemoveGroup = mnuRemove->addAction(QStringLiteral("Remove group"));
    connect(mnAllusers, &QAction::triggered, this, &frmGroupMenu::mnAllusers_Click);
    connect(mnuRemoveUser, &QAction::triggered, this, &frmGroupMenu::mnuRemove_Click);
    connect(mnuRemoveGroup, &QAction::triggered, this, &frmGroupMenu::mnuRemove_Click);
    for (QMenu *menu : {mnuOnlineGroup, mnuOnlineUser, mnuRemove}) {
        // The target outlives the hiding of its menu until the chosen command has run.
        connect(
            menu, &QMenu::aboutToHide, this, [this] { mHandle.clear(); }, Qt::QueuedConnection);
    }
}

frmGroupMenu::~frmGroupMenu()
{
    delete mnuOnlineGroup;
    delete mnuOnlineUser;
    delete mnuRemove;
}

void frmGroupMenu::Form_Load()
{
    // Runs only once. Without the broker or the local user it returns without marking itself
    // loaded, so a later call can still connect.
    if (mLoaded || !mCtx.gEvent || !mCtx.CurrentUser)
        return;
    mLoaded = true;
    connect(mCtx.gEvent.get(), &clsEvent::Usermodify, this, &frmGroupMenu::mEvent_Usermodify);
    connect(mCtx.gEvent.get(), &clsEvent::Groupmodify, this, &frmGroupMenu::mEvent_Groupmodify);
    mGroupCol.clear();
    // The local user's own entry is made as though that user had just been announced.
    mEvent_Usermodify(mCtx.CurrentUser, clsEvent::UserAdded);
}

bool frmGroupMenu::isLocal(const QString &ip) const
{
    // The comparison ignores case; the result is false before the local user exists.
    return mCtx.CurrentUser && ip.compare(mCtx.CurrentUser->HostIp, Qt::CaseInsensitive) == 0;
}

QAction *frmGroupMenu::addEntry(QMap<int, QAction *> &entries, QMenu *menu, QAction *before,
                                const QString &text, const QString &tag)
{
    // The new key is one past the highest: with keys 0, 1 and 2 the entry gets 3, and if 3 is then
    // removed the next entry gets 3 again, so one index can name different users over time.
    const int n = entries.lastKey() + 1;
    auto *entry = new QAction(caption(text), menu);
    entry->setData(tag);
    // The entry stays hidden until the caller decides. Its data() holds the tag, which is the
    // user's address or the department name.
    entry->setVisible(false);
    menu->insertAction(before, entry);
    entries.insert(n, entry);
    // Any real entry hides the placeholder.
    entries.value(0)->setVisible(false);
    return entry;
}

void frmGroupMenu::removeEntry(QMap<int, QAction *> &entries, int index)
{
    // The placeholder and unknown indexes are never removed.
    if (index <= 0 || !entries.contains(index))
        return;
    // A size of two means only the placeholder and the departing entry remain, so the menu is
    // about to be empty and the placeholder shows again.
    if (entries.size() == 2)
        entries.value(0)->setVisible(true);
    delete entries.take(index);
}

void frmGroupMenu::setGroupCaption(int index, const QString &group, const QString &count)
{
    // A missing index yields null and changes nothing. A count of "3" gives ProperCase(group)
    // followed by " (3)".
    if (QAction *entry = mnuGroupName.value(index))
        entry->setText(
            caption(ProperCase(group) + QStringLiteral(" (") + count + QLatin1Char(')')));
}

void frmGroupMenu::mEvent_Usermodify(const UserPtr &luser, int lmode)
{
    if (!luser)
        return;
    // Set when a filtered user arrives, so the caption below shows one fewer than the stored
    // count.
    bool filteredAnnounce = false;
    if (lmode == clsEvent::UserAdded || lmode == clsEvent::UserReactivated) {
        const QString ip = luser->HostIp;
        QAction *entry = addEntry(mnuUserName, mnuOnlineUser, mnSep,
                                  ProperCase(UserDirectory::GetUserDisplayName(mCtx, ip)), ip);
        entry->setCheckable(true);
        const int n = mnuUserName.lastKey();
        connect(entry, &QAction::triggered, this, [this, ip] { mnuUserName_Click(target(), ip); });
        // A filtered remote user's entry stays hidden, and that user's department entry is shown
        // only while the department still has users who are not filtered.
        if (luser->FilterUser() && !isLocal(ip)) {
            filteredAnnounce = true;
            const int gi = mGroupCol.value(luser->GroupName.toUpper());
            if (QAction *group = mnuGroupName.value(gi); gi > 0 && group)
                group->setVisible(HasUnfilteredGroupUsers(luser->GroupName));
        } else {
            entry->setVisible(true);
        }
        // The index goes to the directory's record for that address, which later events and
        // InviteSelectedUser read.
        if (const UserPtr u = mCtx.Users.value(ip))
            u->MenuIndex = n;
    } else if (lmode == clsEvent::UserRemoved) {
        const int m = luser->MenuIndex;
        // A user who never got an entry has nothing to remove, and the department caption is left
        // unchanged.
        if (m == 0)
            return;
        removeEntry(mnuUserName, m);
    } else if (lmode == clsEvent::NameChanged) {
        if (QAction *entry = mnuUserName.value(luser->MenuIndex); entry && luser->MenuIndex > 0)
            entry->setText(
                caption(ProperCase(UserDirectory::GetUserDisplayName(mCtx, luser->HostIp))));
    }
    // Each handled mode then refreshes the department's caption from GroupCounts, skipping a
    // department with no entry (index 0). A stored 3 with a filtered arrival shows 2; a stored 0
    // stays 0.
    const QString group = luser->GroupName.toUpper();
    const int gi = mGroupCol.value(group);
    if (gi <= 0)
        return;
    const int stored = mCtx.GroupCounts.value(group);
    setGroupCaption(gi, group,
                    QString::number(filteredAnnounce ? std::max(0, stored - 1) : stored));
}

void frmGroupMenu::mEvent_Groupmodify(const QString &lGroup, int lmode)
{
    const QString group = lGroup.toUpper();
    if (lmode == clsEvent::GroupAdded) {
        QAction *entry = addEntry(mnuGroupName, mnuOnlineGroup, nullptr, QString(), group);
        const int n = mnuGroupName.lastKey();
        setGroupCaption(n, group, QString::number(mCtx.GroupCounts.value(group)));
        connect(entry, &QAction::triggered, this, [this, group] { mnuGroupName_Click(group); });
        const bool filtered = mCtx.UserOpt && UserOptForm(mCtx).IsFilterGroup(group);
        const bool own = mCtx.CurrentUser &&
                         group.compare(mCtx.CurrentUser->GroupName, Qt::CaseInsensitive) == 0;
        // The department entry is made but hidden when the options filter it or when it is the
        // local user's own.
        entry->setVisible(!filtered && !own);
        mGroupCol.insert(group, n);
        return;
    }
    // GroupEmptied drops the entry and its index; a department without an entry is ignored.
    if (lmode == clsEvent::GroupEmptied) {
        const int gi = mGroupCol.value(group);
        if (gi <= 0)
            return;
        removeEntry(mnuGroupName, gi);
        mGroupCol.remove(group);
        return;
    }
    // Any other mode rebuilds the department entries from GroupCounts. The placeholder shows while
    // the old entries are deleted, and addEntry hides it again if FillGroupMenu adds any.
    mnuGroupName.value(0)->setVisible(true);
    for (int gi : mGroupCol)
        delete mnuGroupName.take(gi);
    mGroupCol.clear();
    FillGroupMenu();
}

void frmGroupMenu::FillGroupMenu()
{
    for (const auto &entry : mCtx.GroupCounts) {
        // Departments with nobody on line get no entry: counts {A: 2, B: 0} give a single entry,
        // for A.
        if (entry.value <= 0)
            continue;
        const QString group = entry.key.toUpper();
        QAction *action = addEntry(mnuGroupName, mnuOnlineGroup, nullptr, QString(), group);
        const int n = mnuGroupName.lastKey();
        setGroupCaption(n, group, QString::number(entry.value));
        connect(action, &QAction::triggered, this, [this, group] { mnuGroupName_Click(group); });
        action->setVisible(true);
        mGroupCol.insert(group, n);
    }
}

bool frmGroupMenu::HasUnfilteredGroupUsers(const QString &group) const
{
    const QString name = group.toUpper();
    int filtered = 0;
    // A department counted 3 with 3 filtered users gives false. Without the options form no user
    // counts as filtered, so any positive count gives true.
    for (const UserPtr &u : mCtx.Users.values()) {
        if (u->GroupName.compare(name, Qt::CaseInsensitive) == 0 && mCtx.UserOpt &&
            UserOptForm(mCtx).IsFilterUser(u->userKey(), u->GroupName))
            ++filtered;
    }
    return mCtx.GroupCounts.value(name) > filtered;
}

void frmGroupMenu::ClearMenus()
{
    // Both placeholders show again, and every entry other than them is deleted.
    mnuGroupName.value(0)->setVisible(true);
    for (int gi : mGroupCol)
        delete mnuGroupName.take(gi);
    mnuUserName.value(0)->setVisible(true);
    for (int i : mnuUserName.keys()) {
        if (i > 0)
            delete mnuUserName.take(i);
    }
    mGroupCol.clear();
}

void frmGroupMenu::InitData()
{
    if (!mCtx.CurrentUser)
        return;
    // The local department is added first, so the caption update in the user call below finds its
    // entry.
    mEvent_Groupmodify(mCtx.CurrentUser->GroupName, clsEvent::GroupAdded);
    mEvent_Usermodify(mCtx.CurrentUser, clsEvent::UserAdded);
}

GroupChatWindow *frmGroupMenu::target() const
{
    // Null when no menu is targeting a window, when that window is gone, or when it is not a
    // GroupChatWindow.
    return dynamic_cast<GroupChatWindow *>(mHandle.data());
}

void frmGroupMenu::mnuGroupName_Click(const QString &tag)
{
    GroupChatWindow *window = target();
    if (!window)
        return;
    // A snapshot: every invitation lets other events run, which may change Users.
    const QList<UserPtr> users = mCtx.Users.values();
    for (const UserPtr &u : users) {
        // Skipped: inactive or local users, other departments, users already in the window, and
        // filtered users.
        if (!u->Active || isLocal(u->HostIp) ||
            u->GroupName.compare(tag, Qt::CaseInsensitive) != 0 ||
            window->HasMemberNode(u->HostIp) || u->FilterUser())
            continue;
        window->InviteUser(u->HostIp);
        // The window may have gone while the invitation went out.
        window = target();
        if (!window)
            return;
    }
}

void frmGroupMenu::mnuUserName_Click(GroupChatWindow *window, const QString &key)
{
    // A user off line would never answer: he is not asked.
    const UserPtr u = mCtx.Users.value(key);
    if (!window || !u || !u->Active || window->IsMember(key))
        return;
    window->InviteUser(key);
}

void frmGroupMenu::mnAllusers_Click()
{
    // target() is read again for each user. InviteSelectedUser skips the call when there is no
    // window, and also skips filtered users and users without a current entry.
    const QList<UserPtr> users = mCtx.Users.values();
    for (const UserPtr &u : users) {
        if (!isLocal(u->HostIp))
            InviteSelectedUser(target(), u->HostIp);
    }
}

void frmGroupMenu::mnuRemove_Click()
{
    // Only a frmGroupChat window can remove members; its RemoveUser does the work.
    if (auto *window = qobject_cast<frmGroupChat *>(mHandle.data()))
        window->RemoveUser();
}

void frmGroupMenu::InviteGroup(GroupChatWindow *window, const QString &lGroup)
{
    const QString group = lGroup.toUpper();
    // Filtered departments, and departments without an entry in the menu, are not invited.
    if (!window || (mCtx.UserOpt && UserOptForm(mCtx).IsFilterGroup(group)))
        return;
    if (mGroupCol.value(group) <= 0)
        return;
    // mnuGroupName_Click finds its window through target(), so the handle is set for that call and
    // cleared after it.
    mHandle = window->widget();
    mnuGroupName_Click(group);
    mHandle.clear();
}

void frmGroupMenu::InviteSelectedGroup(GroupChatWindow *window, QString &lGroup)
{
    // The caller's string is upper-cased in place.
    lGroup = lGroup.toUpper();
    InviteGroup(window, lGroup);
}

void frmGroupMenu::InviteSelectedUser(GroupChatWindow *window, const QString &lUserIP)
{
    const UserPtr u = mCtx.Users.value(lUserIP);
    if (!window || !u || u->FilterUser() || u->MenuIndex <= 0)
        return;
    // The entry must still be this user's: an index kept from before a
    // refresh may since name another user or none.
    const QAction *entry = mnuUserName.value(u->MenuIndex);
    if (!entry || entry->data().toString() != u->HostIp)
        return;
    mnuUserName_Click(window, u->HostIp);
}

void frmGroupMenu::InviteAllGroupUsers(GroupChatWindow *&lFrm)
{
    // Without a window a new group chat is opened and handed back through the caller's pointer; if
    // none opens, nothing happens.
    if (!lFrm)
        lFrm = mCtx.windows().OpenGroupChat(QString());
    if (!lFrm)
        return;
    mHandle = lFrm->widget();
    const QList<UserPtr> users = mCtx.Users.values();
    for (const UserPtr &u : users) {
        if (!isLocal(u->HostIp))
            InviteSelectedUser(target(), u->HostIp);
    }
    mHandle.clear();
}

void frmGroupMenu::popup(QMenu *menu, GroupChatWindow *window, const QPoint &globalPos)
{
    // The handle stays set after popup returns, while the menu is up; the queued aboutToHide
    // handler clears it.
    mHandle = window ? window->widget() : nullptr;
    menu->popup(globalPos);
}

bool frmGroupMenu::PopupGroupMenu(GroupChatWindow *window, const QPoint &globalPos)
{
    // Only the placeholder exists, so there is nothing to show.
    if (mnuGroupName.size() <= 1)
        return false;
    popup(mnuOnlineGroup, window, globalPos);
    return true;
}

bool frmGroupMenu::PopupUserMenu(GroupChatWindow *window, const QPoint &globalPos)
{
    if (mnuUserName.size() <= 1 || !window)
        return false;
    // Each entry's check mark shows whether its user is already a member of this window.
    for (const UserPtr &u : mCtx.Users.values()) {
        if (QAction *entry = mnuUserName.value(u->MenuIndex); entry && u->MenuIndex > 0)
            entry->setChecked(window->IsMember(u->HostIp));
    }
    popup(mnuOnlineUser, window, globalPos);
    return true;
}

void frmGroupMenu::PopupRemoveMenu(GroupChatWindow *window, bool userNode, const QPoint &globalPos)
{
    // Only the entry for the node's kind is shown.
    mnuRemoveUser->setVisible(userNode);
    mnuRemoveGroup->setVisible(!userNode);
    popup(mnuRemove, window, globalPos);
}
