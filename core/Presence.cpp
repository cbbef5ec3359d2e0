/*
 * Keeps the user table and the per-department member counts in step with the records peers send.
 * AddUserFromRecord and RemoveFromUserList change mCtx.Users, count the user's department in or
 * out through CheckGroupList, raise an event for the windows and pass the record, or a QUT, on to
 * the add-in. Added and re-activated users get their queued offline messages, and each removal is
 * reported to the departure trim.
 */
#include "core/Presence.h"

#include "core/AppContext.h"
#include "core/ChatWindow.h"
#include "core/LastUserPack.h"
#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/ModOffline.h"
#include "core/ModPlugin.h"
#include "core/ModSend.h"
#include "core/OfflineQueue.h"
#include "core/UserDirectory.h"
#include "core/UserOptions.h"
#include "core/WindowRegistry.h"

#include <utility>

namespace {

// Anything but FEMALE, in any case and empty included, becomes MALE: "female" gives "FEMALE", "f"
// gives "MALE".
QString genderOf(const QString &text)
{
    const QString upper = text.toUpper();
    return upper == QLatin1String("FEMALE") ? upper : QStringLiteral("MALE");
}

QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

Presence::Presence(AppContext &ctx)
    : mCtx(ctx)
    , mDepartures(ctx.clock(), [&ctx] { ctx.Users.squeeze(); })
{
    // The remembered users are made anew after a crowd; the ranking, which
    // holds their keys, takes them in again at the next newcomer.
    mDepartures.countStaying([&ctx] { return ctx.Users.count(); });
    // The packed last-users list waits in mLastUsersPacked between the two callbacks;
    // std::exchange empties the member as it hands the bytes back.
    mDepartures.alsoRepack(
        [this] {
            mLastUsers = LastUsersBound::Ranking();
            mLastUsersPacked = LastUserPack::takeOut(mCtx.lvwLastUsers);
        },
        [this] { LastUserPack::putBack(std::exchange(mLastUsersPacked, {}), mCtx.lvwLastUsers); });
}

void Presence::GetUserList()
{
    ModSend::SendUserRecord(mCtx, QStringLiteral("LGN"), ModSend::kBroadcastHost);
}

void Presence::AddUserFromRecord(MessageRecord &record, bool shownByAddress)
{
    // A record without a department is counted and stored under OTHERS.
    if (record.f5.isEmpty())
        record.f5 = QStringLiteral("OTHERS");
    const UserOptions &options = *mCtx.UserOpt;

    // A known address is dropped when its collection is no longer allowed, replaced when another
    // user name now comes from it, or re-activated when the same user returns.
    if (UserDirectory::CheckUser(mCtx, record.f2)) {
        const UserPtr known = mCtx.Users.value(record.f2);
        if (!options.AllowAddCollection(known->userKey(), known->GroupName)) {
            RemoveFromUserList(record.f2, true);
            return;
        }
        if (record.f3.compare(known->Username(), Qt::CaseInsensitive) != 0) {
            RemoveFromUserList(record.f2, false);
        } else {
            // An already active user announcing himself again changes nothing, and the add-in is
            // not told twice.
            if (known->Active)
                return;
            CheckGroupList(record.f5, 1);
            known->Active = true;
            known->setShownByAddress(shownByAddress);
            known->setFilterUser(options.IsFilterUser(known->userKey(), known->GroupName));
            mCtx.gEvent->RaiseUsermodify(known, clsEvent::UserReactivated);
            // Filled before the record goes on, so the add-in's copy carries the user's filter
            // flag.
            record.f8 = boolText(known->FilterUser());
            LastUsersBound::Seen(mCtx, known->userKey().toUpper(), known->HostIp,
                                 mCtx.clock().now().date());
            const QString folder = contactFolder(known->Username(), known->HostIp);
            if (!folder.isEmpty())
                ModOffline::DeliverQueued(mCtx, record, folder);
            ModPlugin::SendPluginMsg(mCtx, record);
            return;
        }
    }

    // User "ann" on host "pc7" gives the key "ANN@PC7".
    const QString newKey = record.f3.toUpper() + QLatin1Char('@') + record.f1.toUpper();
    if (!options.AllowAddCollection(newKey, record.f5))
        return;
    // A copy, since CheckGroupList upper-cases its argument while the user keeps the department as
    // it came.
    QString group = record.f5;
    CheckGroupList(group, 1);

    auto user = std::make_shared<clsUser>();
    user->setHostname(record.f1);
    user->HostIp = record.f2;
    user->setUsername(record.f3);
    user->setNickName(record.f4);
    user->setShownByAddress(shownByAddress);
    user->GroupName = record.f5;
    user->UserStatus = ModCommon::ProperCase(record.f6);
    user->UserGender = genderOf(record.f7);
    user->setFilterUser(options.IsFilterUser(newKey, record.f5));
    user->Active = true;
    // When the table does not take the user, no event is raised and the add-in hears nothing.
    if (!mCtx.Users.add(user->HostIp, user))
        return;
    ModOffline::CheckAutoOffline(mCtx, user->HostIp, mLastUsers);
    mCtx.gEvent->RaiseUsermodify(user, clsEvent::UserAdded);
    record.f8 = boolText(user->FilterUser());
    ModPlugin::SendPluginMsg(mCtx, record);

    const QString folder = contactFolder(user->Username(), user->HostIp);
    if (!folder.isEmpty())
        ModOffline::DeliverQueued(mCtx, record, folder);
    // An open chat with this user is told he is online again.
    auto *chat =
        dynamic_cast<ChatWindow *>(WindowRegistry::Find(mCtx.ChatWindows, user->userKey()));
    if (chat)
        chat->MakeOnline(true, false);
}

QString Presence::contactFolder(const QString &user, const QString &hostOrIp)
{
    return OfflineQueue::QueueFolder(mCtx, user, UserDirectory::HostNameByHost(mCtx, hostOrIp),
                                     mDataFolder);
}

void Presence::RemoveFromUserList(const QString &lhost, bool pBolFilter)
{
    if (!UserDirectory::CheckUser(mCtx, lhost))
        return;
    const UserPtr user = mCtx.Users.value(lhost);
    // pBolFilter, true when the user's collection is no longer allowed, is handed to the chat
    // before it closes.
    if (auto *chat =
            dynamic_cast<ChatWindow *>(WindowRegistry::Find(mCtx.ChatWindows, user->userKey()))) {
        chat->mbolFilter = pBolFilter;
        chat->closeWithTag(QStringLiteral("Logout"));
    }
    mCtx.Users.remove(lhost);
    // Only a user who was counted leaves his department's count: one who never
    // answered the last refresh was already taken out of it.
    if (user->Active) {
        QString group = user->GroupName;
        CheckGroupList(group, 2);
    }
    mCtx.gEvent->RaiseUsermodify(user, clsEvent::UserRemoved);
    // The add-in hears of the departure as a QUT record carrying only the address in f2.
    MessageRecord quit;
    quit.f0 = QStringLiteral("QUT");
    quit.f2 = lhost;
    ModPlugin::SendPluginMsg(mCtx, quit);
    // Each removal counts towards the departure trim, which may squeeze the user table and repack
    // the last-users list.
    mDepartures.left();
}

void Presence::CheckGroupList(QString &gname, int lmode)
{
    if (gname.isEmpty())
        return;
    gname = gname.toUpper();
    // Mode 1: only the first member of a department raises GroupAdded.
    if (lmode == 1) {
        const int count = mCtx.GroupCounts.value(gname) + 1;
        mCtx.GroupCounts.set(gname, count);
        if (count == 1)
            mCtx.gEvent->RaiseGroupModify(gname, clsEvent::GroupAdded);
        return;
    }
    // Other modes ignore an uncounted department; when SALES goes from 1 to 0, its count is
    // dropped unless it is predefined, and GroupEmptied is raised either way.
    int *count = mCtx.GroupCounts.find(gname);
    if (!count)
        return;
    *count -= 1;
    if (*count > 0)
        return;
    if (!CheckInPredefinedGroups(gname))
        mCtx.GroupCounts.remove(gname);
    mCtx.gEvent->RaiseGroupModify(gname, clsEvent::GroupEmptied);
}

bool Presence::CheckInPredefinedGroups(const QString &lGrp) const
{
    const QString upper = lGrp.toUpper();
    if (upper.isEmpty())
        return false;
    // Entries are compared case-sensitively with the upper-cased name: "SALES,HR" matches "hr",
    // "Sales" would not match "sales".
    return mCtx.PredefinedGroups.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(upper);
}

void Presence::ChangeUserGroup(QString &oldGroup, QString &newGroup)
{
    oldGroup = oldGroup.toUpper();
    newGroup = newGroup.toUpper();
    // Below one member the old department is dropped unless predefined; the windows then rebuild
    // their whole department list rather than hear GroupAdded or GroupEmptied.
    if (int *count = mCtx.GroupCounts.find(oldGroup)) {
        *count -= 1;
        if (*count < 1 && !CheckInPredefinedGroups(oldGroup))
            mCtx.GroupCounts.remove(oldGroup);
    }
    mCtx.GroupCounts.set(newGroup, mCtx.GroupCounts.value(newGroup) + 1);
    mCtx.gEvent->RaiseGroupModify(QString(), clsEvent::GroupsRebuilt);
}

void Presence::ChangeNickName(const QString &ip, const QString &name)
{
    UserPtr *user = mCtx.Users.find(ip);
    if (!user)
        return;
    (*user)->setNickName(name);
    mCtx.gEvent->RaiseUsermodify(*user, clsEvent::NameChanged);
}

void Presence::RefreshUserEntry(const QString &ip, int column, const QString &value)
{
    const UserPtr *user = mCtx.Users.find(ip);
    if (!user)
        return;
    LastUserEntry *entry = mCtx.lvwLastUsers.find((*user)->userKey().toUpper());
    // Only the address he is known at speaks for what the list keeps of him.
    if (!entry || (!entry->noted.address.isEmpty() && entry->noted.address != ip))
        return;
    // Gender goes through genderOf, name and group are upper-cased; other columns are ignored.
    switch (column) {
    case 1:
        entry->gender = genderOf(value);
        break;
    case 2:
        entry->displayName = value.toUpper();
        break;
    case 3:
        entry->group = value.toUpper();
        break;
    default:
        break;
    }
}
