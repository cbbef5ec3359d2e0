#include "transfer/ItemDataRead.h"

#include "transfer/TransferProtocol.h"

#include <algorithm>

namespace P = ItemTransferProtocol;

namespace ItemDataRead {

Split SplitTail(QByteArrayView tail, qint64 readSize, qint64 received, qint64 size)
{
    const qint64 outstanding = size - received;
    Split split;
    split.data = std::clamp<qint64>(outstanding, 0, readSize);
    // Only the last three bytes or fewer can be a cancel, and only while the
    // item still expects more than a whole "BRK" at that point: letters that
    // fill exactly what the item still expects are its last bytes, as in a
    // file that ends in "BRK".
    for (qsizetype last = std::min<qsizetype>(P::kCodeLength, tail.size()); last > 0; --last) {
        const qint64 at = readSize - last;
        if (outstanding - at <= P::kCodeLength || !P::kBreak.startsWith(tail.last(last)))
            continue;
        if (at != 0 && (received + at) % P::kBlockSize != 0)
            continue;
        return {at, true, last == P::kCodeLength};
    }
    return split;
}

} // namespace ItemDataRead
