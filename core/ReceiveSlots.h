#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

// The connections to the item-transfer port that are being served at once,
// each by its receive window. A few per peer, so that one peer holding
// connections open cannot keep everybody else's transfers out.
class ReceiveSlots
{
public:
    static constexpr int kMaxSlots = 32;
    static constexpr int kMaxPerPeer = 4;

    // True when a connection from peer may be served now.
    bool hasRoom(const QString &peer);
    // Counts the window that serves a connection from peer until it closes.
    void taken(QWidget *window, const QString &peer);

private:
    struct Slot
    {
        QPointer<QWidget> window;
        QString peer;
    };
    QList<Slot> mSlots;
};
