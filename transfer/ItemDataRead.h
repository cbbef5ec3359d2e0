#pragma once

#include <QByteArrayView>

// Tells an item's bytes from a cancel that the sender slips in between them.
// The stream has no framing: a code is known only by where it stands. The
// sender cancels between whole blocks, sends nothing after "BRK" and goes.
// A "BRK" (or its start) that is all that is left of a read, at the start of
// the read or at a block boundary of the item, may be that cancel, but it may
// as well be the first bytes of the next block, written apart from the rest
// of it: it is held until the sender says more (then it was data) or goes
// (then it was his cancel). The same letters with more bytes behind them, or
// filling exactly the bytes the item still expects, are data.
namespace ItemDataRead {

struct Split
{
    // The bytes at the front of the read that belong to the item.
    qint64 data = 0;
    // What follows the data may be the sender's cancel or its start: keep it
    // and wait for the next read or the end of the connection.
    bool wait = false;
    // What is kept is a whole "BRK": the sender's cancel if nothing follows.
    bool wholeBreak = false;
};

// A read of readSize bytes, everything that has arrived and not yet been
// taken, of which only the last are at hand: tail holds the last
// min(3, readSize) of them (the rest may have gone on unseen). `received` and
// `size` count the current item's bytes. Bytes past the item (no wait) are
// messages that follow it.
Split SplitTail(QByteArrayView tail, qint64 readSize, qint64 received, qint64 size);

} // namespace ItemDataRead
