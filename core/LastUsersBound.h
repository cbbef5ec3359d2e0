#pragma once

#include "core/LastUserEntry.h"
#include "platform/KeyedCollection.h"
#include "platform/UserFile.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <set>
#include <tuple>

class AppContext;

// Every user met is remembered in the offline-user list, and anybody on the
// network can claim to be a new user as often as he likes. Users remembered
// automatically are therefore kept to a bound. When it is passed, the weakest
// goes first: the user heard from on the fewest days, where each week not
// heard from counts as one day less, so a name met once never pushes out a
// colleague met day after day, and names met on a few mornings long ago make
// way for a newcomer. Users the user saved himself are never dropped. The list
// keeps its own order; recency is kept beside it, in each entry and in a file
// beside the list's.
//
// The list also keeps the address each user is known at. It is the first one
// he was heard from (trust on first use). Another address claiming him takes
// its place only once it has been heard from on more days than the noted one
// was, with no day between on which the noted address or a third one claimed
// him too; or when the user agrees to deliver there (Trust).
//
// The list grows with the users met, up to kMaxAutomatic remembered by
// themselves besides the ones the user saved; what passes it is dropped
// from the list (the weakest first) and its file with the next write. A
// newcomer past the bound costs a look at the weakest (Ranking: a logarithm
// of the list), not a pass over it.
namespace LastUsersBound {

inline constexpr int kMaxAutomatic = 500;

// The user with this key was heard from today at address ("" keeps the
// addresses as they are).
void Seen(AppContext &ctx, const QString &key, const QString &address, const QDate &today);
// The user agreed that the user with this key is at address now.
void Trust(AppContext &ctx, const QString &key, const QString &address, const QDate &today);
// The address the user with this key is known at; "" when unknown.
QString LastAddress(const AppContext &ctx, const QString &key);

// The automatic entries of the list from the weakest up, so that a new user
// past the bound costs a look at the weakest one rather than a pass over the
// whole list. It follows the list by itself: entries added behind the ones it
// knows are taken in as they come, an entry heard from again is put in its new
// place when it comes up as the weakest, and anything else (entries removed
// elsewhere) makes it start afresh.
class Ranking
{
public:
    // Drops automatic entries beyond the bound; the keys dropped.
    QStringList trim(KeyedCollection<LastUserEntry> &list);

private:
    struct Rank
    {
        qint64 score = 0;
        qint64 lastDay = 0;
        quint64 order = 0; // listed first goes first
        QString key;
        bool ranked = true; // false for a saved entry, which is never dropped
        bool operator<(const Rank &o) const
        {
            return std::tie(score, lastDay, order) < std::tie(o.score, o.lastDay, o.order);
        }
        bool sameAs(const Rank &o) const
        {
            return score == o.score && lastDay == o.lastDay && order == o.order;
        }
    };
    static Rank rankOf(const QString &key, const LastUserEntry &entry, quint64 order);
    void catchUp(const KeyedCollection<LastUserEntry> &list);
    void take(const QString &key, const LastUserEntry &entry);

    std::set<Rank> mWeakestFirst;
    // Every entry taken in, saved ones included, by its key in the list.
    QHash<QString, Rank> mKnown;
    quint64 mNextOrder = 0;
};

// Drops automatic entries beyond the bound, ranking the whole list afresh.
QStringList Trim(AppContext &ctx);
// The same with a ranking kept from one new user to the next.
QStringList Trim(AppContext &ctx, Ranking &ranking);

// Which entries the user saved and what is known of each beyond the list,
// kept beside the list's file.
void LoadSaved(AppContext &ctx, const QString &listPath);
void SaveSaved(AppContext &ctx, const QString &listPath);
// The two files SaveSaved writes, to be written together with the list.
QList<UserFile::Planned> SavedFiles(const AppContext &ctx, const QString &listPath);

} // namespace LastUsersBound
