#pragma once

#include <QByteArrayView>

// Tells an item's bytes from a cancel that the sender slips in between them.
// The stream has no framing: a code is known only by where it stands. The
// sender cancels between whole blocks and sends nothing after "BRK", so a
// "BRK" that is all that is left of a read, at the start of the read or at a
// block boundary of the item, is a cancel; the same letters with more bytes
// behind them, or filling exactly the bytes the item still expects, are data.
namespace ItemDataRead {

struct Split
{
    // The bytes at the front of the read that belong to the item.
    qint64 data = 0;
    // What follows the data is the sender's "BRK".
    bool cancel = false;
    // What follows the data may be the start of a "BRK": keep it and wait for
    // the next read before deciding.
    bool wait = false;
};

// A read of readSize bytes, everything that has arrived and not yet been
// taken, of which only the last are at hand: tail holds the last
// min(3, readSize) of them (the rest may have gone on unseen). `received` and
// `size` count the current item's bytes. Bytes past the item (no cancel, no
// wait) are messages that follow it.
Split SplitTail(QByteArrayView tail, qint64 readSize, qint64 received, qint64 size);

} // namespace ItemDataRead
