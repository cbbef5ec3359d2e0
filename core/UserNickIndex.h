#pragma once

#include "core/clsUser.h"
#include "platform/KeyedCollection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Finds who holds a name, as it looks, without walking the list of users on
// line: every log-in asks whether the names it would show are taken, so what
// one log-in or log-out costs must not grow with the office.
//
// A user holds the looks of the names he can be shown by: his display name,
// his user@host form (his whatever he calls himself, so nobody else may show
// it), and when that form was another's first, the form with his address
// (clsUser::ShownName). The first to hold a look, in the list's order, is
// its holder.
//
// Each user's comparison keys (keyOf, whose confusable skeleton is the dear
// part) are worked out once, when the index first meets him or when he is
// renamed (renamed), and kept with him. Users are added at the end of the
// list, so a look-up takes in the users after the newest one it knows and
// no others. One who left is not looked for: he is passed over, and let go,
// when a name of his is next asked for, and the index sweeps out the rest
// once it keeps as many again as there are users on line.
//
// Grows with: the users on line, and those who left since the last sweep;
// three looks a user at most. Bound: twice the users on line and 64 more; a
// sweep (or compact, at the trim after a crowd left) lets go of those who
// left.
// One event: a look-up costs the key of the name asked for, the keys of each
// user added since the last look-up (none worked out anew when he shows the
// names his log-in asked about) and a check of each holder of the look; a
// log-out costs nothing; a rename a key; a sweep a look-up per user kept,
// once for as many events.
class UserNickIndex
{
public:
    // The form in which display names are compared: as they look, so two
    // names a person cannot tell apart are one. What draws nothing (a soft
    // hyphen, a zero-width space, a variation selector) is left out,
    // compatibility forms (full-width letters, ligatures) and every kind of
    // space become plain ones, runs of spaces one, letter case does not
    // count, and letters of any script that look alike (a Cyrillic "о" and a
    // Latin "o") are the same letter.
    static QString keyOf(const QString &nick);
    // The keys of the looks a user holds (see above), each once.
    static QStringList looksOf(const clsUser &user);

    // keyOf, remembering the names asked for lately: a newcomer shows the
    // name his log-in asked about, and his key is not worked out twice.
    QString nameKey(const QString &nick);
    // The address of the first user, in the list's order, who holds the look
    // of nick; "" when nobody holds it or nick is empty.
    QString HostIpByNickName(const KeyedCollection<UserPtr> &users, const QString &nick);
    // The same for a name's comparison key (keyOf); "" for an empty key.
    QString holderOf(const KeyedCollection<UserPtr> &users, const QString &key);
    // The user's display name, or whether he is shown by his address, changed.
    void renamed(const UserPtr &user);
    // Lets go of the users the list no longer holds, and of the room they took.
    void compact(const KeyedCollection<UserPtr> &users);

    // Comparison keys worked out, and users taken in, so far: what the index
    // costs.
    quint64 keysWorkedOut() const { return mKeysWorkedOut; }
    quint64 usersTakenIn() const { return mUsersTakenIn; }
    // Users kept, those who left and were not yet let go of included.
    qsizetype kept() const { return mUsers.size(); }

private:
    struct Indexed
    {
        UserPtr user; // kept alive, so that no newcomer takes its address
        // The names the keys were worked out for.
        QString nick;
        bool byAddress = false;
        QStringList keys;
        quint64 order = 0; // later in the list, higher
    };
    struct Holder
    {
        quint64 order;
        const clsUser *user;
    };

    void catchUp(const KeyedCollection<UserPtr> &users);
    void add(const UserPtr &user);
    QStringList keysOf(const clsUser &user);
    bool current(const Indexed &indexed) const;
    void hold(const QStringList &keys, const Holder &holder);
    void release(const QStringList &keys, const clsUser *user);
    void forget(const clsUser *user);
    QHash<const clsUser *, Indexed> mUsers;
    // By comparison key, in the list's order.
    QHash<QString, QList<Holder>> mHolders;
    quint64 mNextOrder = 0;
    quint64 mKeysWorkedOut = 0;
    quint64 mUsersTakenIn = 0;
    // Keys of the names asked for lately: up to kRecentKeys, and as many
    // before them.
    static constexpr qsizetype kRecentKeys = 64;
    QHash<QString, QString> mRecentKeys;
    QHash<QString, QString> mOlderKeys;
};
