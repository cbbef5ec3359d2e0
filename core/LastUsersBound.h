#pragma once

#include "platform/UserFile.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class AppContext;

// Every user met is remembered in the offline-user list, and anybody on the
// network can claim to be a new user as often as he likes. Users remembered
// automatically are therefore kept to a bound. When it is passed, the user
// heard from on the fewest days goes first, and of those the one not heard
// from for the longest time: a name met once never pushes out a colleague met
// day after day. Users the user saved himself are never dropped. The list
// keeps its own order; recency is kept beside it, in each entry and in a file
// beside the list's.
namespace LastUsersBound {

inline constexpr int kMaxAutomatic = 500;

// The user with this key was heard from today at address ("" keeps the
// address known).
void Seen(AppContext &ctx, const QString &key, const QString &address, const QDate &today);
// The user with this key left from address: it is where he was last.
void WentOffLine(AppContext &ctx, const QString &key, const QString &address);
// Where the user with this key was last heard from; "" when unknown.
QString LastAddress(const AppContext &ctx, const QString &key);

// Drops automatic entries beyond the bound; the keys dropped.
QStringList Trim(AppContext &ctx);

// How many automatic entries the list held after the last trim, so that the
// next one after a single new user need not count the whole list again: a
// whole office logging in at once would otherwise walk it once per user.
struct Tally
{
    qsizetype listCount = -1;
    qsizetype automatic = 0;
    QString lastKey; // the newest entry then
};
// Trim, counting from the tally when the list has only grown by one automatic
// entry behind the newest one of the last trim, and from the whole list otherwise.
QStringList Trim(AppContext &ctx, Tally &tally);

// Which entries the user saved and what is known of each beyond the list,
// kept beside the list's file.
void LoadSaved(AppContext &ctx, const QString &listPath);
void SaveSaved(AppContext &ctx, const QString &listPath);
// The two files SaveSaved writes, to be written together with the list.
QList<UserFile::Planned> SavedFiles(const AppContext &ctx, const QString &listPath);

} // namespace LastUsersBound
