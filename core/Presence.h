#pragma once

#include "core/DataFolderListing.h"
#include "core/DepartureTrim.h"
#include "core/LastUsersBound.h"

#include <QByteArray>
#include <QString>

class AppContext;
struct MessageRecord;

// Who is on the network: adds, re-activates and removes users as they
// announce themselves, leave or change their profile, keeps the department
// counts, and tells the windows through the event broker.
class Presence
{
public:
    explicit Presence(AppContext &ctx);

    // Broadcasts this copy's log-in.
    void GetUserList();
    // An LGN, USR or POG: adds a new user, re-activates a known one, or ignores
    // a user who is already active. shownByAddress: the user@host form of the
    // user it adds or re-activates looks like another's name
    // (clsUser::ShownByAddress).
    void AddUserFromRecord(MessageRecord &record, bool shownByAddress = false);
    void RemoveFromUserList(const QString &lhost, bool pBolFilter = false);
    // Counts one member in (lmode 1) or out (any other mode); upper-cases gname.
    void CheckGroupList(QString &gname, int lmode);
    bool CheckInPredefinedGroups(const QString &lGrp) const;
    // Moves one member between departments; upper-cases both names.
    void ChangeUserGroup(QString &oldGroup, QString &newGroup);
    void ChangeNickName(const QString &ip, const QString &name);
    // Rewrites column 1 (gender), 2 (display name) or 3 (group) of the user's
    // offline-list entry.
    void RefreshUserEntry(const QString &ip, int column, const QString &value);

    // The trim after a crowd has left, for whoever keeps an index of users.
    DepartureTrim &departures() { return mDepartures; }

private:
    // The user's folder of queued messages and files, "" when he has none.
    QString contactFolder(const QString &user, const QString &hostOrIp);

    AppContext &mCtx;
    DataFolderListing mDataFolder;
    LastUsersBound::Ranking mLastUsers;
    // The remembered users while a trim gives the crowd's pages back.
    QByteArray mLastUsersPacked;
    DepartureTrim mDepartures;
};
