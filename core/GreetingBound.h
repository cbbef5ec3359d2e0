#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>

class Clock;

// Greeting pop-ups are processes of their own, each on screen for a few
// seconds, and each costs a program's start. Peers decide how many are asked
// for: when a whole office logs in within a minute, every copy would start one
// per colleague, all at the same moments. So one card is on screen at a time,
// and a new one starts at most once in ten seconds.
//
// No notice is lost for that: what arrives while a card may not start is held,
// and the next card shows it. Notices of one kind that follow each other share
// a card that names them ("Dan, Eve and 3 others" "logged in."); log-ins and
// log-outs keep cards of their own, in the order they came. Each card plays
// its one sound as it appears. The cards held are bounded too: past a few, a
// notice joins the last card of its kind, so a storm of any size waits as a
// handful of cards.
//
// Joining an earlier card must not make a user's last card tell an older
// story than the user tree: a user's newer notice takes him off the card that
// waits with his older one. So a user is named on one waiting card at most,
// and that card says what he did last, by the name he has now. A user is
// told apart by who he is (his user and host), not by the name shown, which
// a stranger can show too.
class GreetingBound
{
public:
    static constexpr int kMaxAlive = 1;
    static constexpr qint64 kGapMs = 10000;
    static constexpr int kMaxHeldCards = 4;
    // Names a card spells out before it counts the rest.
    static constexpr int kNamesOnCard = 3;
    // Names one held card tells apart; past them every notice counts.
    static constexpr int kNamesKept = 65536;

    struct Card
    {
        int mode = 0;  // 1: a user notice, 2: an item notice
        QString name;  // who, as the card says it
        QString data;  // "logged in.", "logged out." or the kind of item
        QString sound; // the sound file to play with it; empty: none
    };
    // Runs work once the moment is right for a program to start.
    using Defer = std::function<void(std::function<void()>)>;
    // Puts the card on screen; ended() must follow once it has gone.
    using Show = std::function<void(const Card &)>;

    GreetingBound(const Clock &clock, Defer defer, Show show);

    // A notice for the screen: shown at once when a card may start, else held.
    // who: the user it tells of (USER@HOST), for user notices; name: how the
    // card names him.
    void notify(int mode, const QString &who, const QString &name, const QString &data,
                const QString &sound);
    // The user now goes by another name: a waiting card that names him says it.
    void renamed(const QString &who, const QString &name);
    // The card on screen has gone.
    void ended();
    // Starts the next held card when its time has come; the timer's slot.
    void showHeld();

    int alive() const { return mAlive; }
    int heldCards() const { return int(mHeld.size()); }
    // The words a card puts in place of one name: "Dan and Eve",
    // "Dan, Eve and Fay", "Dan, Eve and 3 others".
    static QString namesOnCard(const QStringList &names, int count);

    QTimer tmrHeld;

private:
    struct Held
    {
        int mode;
        QString data;
        QString sound;
        // The name of every user told apart on the card, by the order he
        // joined in; and when each user joined.
        std::map<quint64, QString> names;
        QHash<QString, quint64> told;
        int count = 0; // the users told apart and the notices past them
    };
    // The waiting user notice that names him, if any; it is the only one.
    qsizetype cardNaming(const QString &who) const;
    // Takes the user off the waiting card at; a card left empty goes, and the
    // cards of one kind it stood between become one.
    void takeOff(qsizetype at, const QString &who);
    void join(Held &held, const QString &who, const QString &name, const QString &sound);
    Card takeCard();

    const Clock &mClock;
    Defer mDefer;
    Show mShow;
    QList<Held> mHeld;
    int mAlive = 0;
    std::optional<qint64> mLastStartMs;
    quint64 mJoined = 0;
};
