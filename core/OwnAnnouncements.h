#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

// What this copy has said about itself, so that what comes back is read right.
//
// A copy hears its own NCH, GCH and CST like any peer, but what comes back has
// passed through the 8-bit wire text and lost whatever that cannot carry; the
// copy keeps its own values as the user typed them.
//
// IDN ("your display name is taken") only means something as an answer to a
// log-in or a name change of ours; at any other time, or from an address the
// announcement did not go to, it is a stranger's way to open the profile
// dialog over and over.
//
// It keeps the addresses of the last announcement only (a name change goes
// to every user on line, so at most as many as are on line), and lets them
// go with its first answer or the next announcement. Each costs a look-up.
class OwnAnnouncements
{
public:
    // How long after an announcement its answers are taken.
    static constexpr int kAnswerSeconds = 10;

    // The value of NCH, GCH or CST as typed.
    void said(const QString &command, const QString &value) { mTyped.insert(command, value); }
    // The value last typed for the command, or the one that came back when
    // nothing was said.
    QString typed(const QString &command, const QString &cameBack) const
    {
        return mTyped.value(command, cameBack);
    }

    // An announcement that went to one address, or to everyone (a broadcast).
    void announcedTo(const QString &address, const QDateTime &now);
    void announcedToEveryone(const QDateTime &now);
    // True once per announcement for an IDN from an address it went to, in time.
    bool takeNameAnswer(const QString &source, const QDateTime &now);

private:
    QHash<QString, QString> mTyped;
    QDateTime mAnnounced;
    bool mToEveryone = false;
    QSet<QString> mAddresses;
};
