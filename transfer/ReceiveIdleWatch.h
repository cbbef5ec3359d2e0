#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Keeps a connection to the item-transfer port from holding its place with
// nothing to show for it. Three clocks:
// - the sender's turn: while this copy waits for him, each stretch of
//   idleMs must bring minProgress bytes of the item he is sending; bytes that
//   are not an accepted item's data (messages, junk, data of an item without
//   a kind) are no progress, however often they come;
// - the next item: from the greeting, and after each item, the header of a
//   real item must come within itemMs, whatever else the sender says;
// - the user's answer: a file offered to the user is withdrawn after answerMs.
class ReceiveIdleWatch : public QObject
{
public:
    struct Limits
    {
        int idleMs = 30 * 1000;
        qint64 minProgress = 1024;
        int itemMs = 30 * 1000;
        int answerMs = 10 * 60 * 1000;
        // A message that still lacks a field is taken as it is once its
        // sender has paused this long; one that has its fields waits for nothing.
        int settleMs = 100;
    };

    // idle is called when the sender has let a clock run out, unanswered
    // when the user has.
    ReceiveIdleWatch(QObject *parent, const Limits &limits, std::function<void()> idle,
                     std::function<void()> unanswered);

    // The sender's turn begins: (re)start the count.
    void arm();
    // The sender has nothing to say until this copy goes on.
    void pause();
    // Every clock stops: the connection is over.
    void stop();
    // Bytes of an accepted item that the sender brought on his turn.
    void progress(qint64 bytes) { mBytes += bytes; }
    // The sender owes the header of his next item.
    void itemDue();
    // A real item has begun.
    void itemBegun() { mItem.stop(); }
    // A file waits for the user: the sender's turn stops, the user's answer is timed.
    void offered();
    // For tests: a shorter turn.
    void setInterval(int milliseconds) { mTurn.setInterval(milliseconds); }

private:
    void turnElapsed();

    QTimer mTurn;
    QTimer mItem;
    QTimer mAnswer;
    std::function<void()> mIdle;
    qint64 mMinProgress;
    qint64 mBytes = 0;
};
