#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class ReceiveWindow;

// The connections to the item-transfer port that are being served at once,
// each by its receive window. A few per peer, so that one peer holding
// connections open cannot keep everybody else's transfers out, and a few
// kept for users this copy knows, so that no number of strangers can keep a
// colleague's file out. A transfer that has ended holds nothing, also while
// its window still shows the result; one whose sender has said goodbye ends
// before his next connection is judged, even when both came in one turn of
// the event loop. Grows with the connections served, at most kMaxSlots; a
// connection costs a look at each slot, and one that finds no room a read of
// what waits on each.
class ReceiveSlots
{
public:
    static constexpr int kMaxSlots = 32;
    static constexpr int kMaxPerPeer = 4;
    // Of kMaxSlots, these are never given to a sender nobody knows.
    static constexpr int kKeptForKnown = 8;

    // True when a connection from peer may be served now; known tells
    // whether peer is a user this copy knows.
    bool hasRoom(const QString &peer, bool known);
    // Counts the window that serves a connection from peer until its
    // transfer ends or it closes.
    void taken(ReceiveWindow *window, const QString &peer, bool known);

private:
    void prune();
    bool fits(const QString &peer, bool known) const;

    struct Slot
    {
        QPointer<QWidget> widget;
        ReceiveWindow *window = nullptr;
        QString peer;
        bool known = false;
    };
    QList<Slot> mSlots;
};
