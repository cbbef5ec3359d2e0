#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class AppContext;

// Every user met is remembered in the offline-user list, and anybody on the
// network can claim to be a new user as often as he likes. Users remembered
// automatically are therefore kept to a bound: the one not seen for the
// longest time goes first. Users the user saved himself are never dropped.
// The list is in the order users were last seen, oldest first.
namespace LastUsersBound {

inline constexpr int kMaxAutomatic = 500;

// The user with this key was seen on line: he becomes the newest.
void Seen(AppContext &ctx, const QString &key);
// Drops the oldest automatic entries beyond the bound; the keys dropped.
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

// Which entries the user saved, kept beside the list's file.
void LoadSaved(AppContext &ctx, const QString &listPath);
void SaveSaved(AppContext &ctx, const QString &listPath);

} // namespace LastUsersBound
