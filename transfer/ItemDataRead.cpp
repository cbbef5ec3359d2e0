#include "transfer/ItemDataRead.h"

#include "transfer/TransferProtocol.h"

#include <algorithm>

namespace P = ItemTransferProtocol;

namespace ItemDataRead {

Split SplitRead(QByteArrayView read, qint64 received, qint64 size)
{
    const qint64 outstanding = size - received;
    Split split;
    split.data = qsizetype(std::clamp<qint64>(outstanding, 0, read.size()));
    // Only the last three bytes or fewer can be a cancel, and only while the
    // item still expects bytes at that point.
    for (qsizetype tail = std::min<qsizetype>(P::kCodeLength, read.size()); tail > 0; --tail) {
        const qsizetype at = read.size() - tail;
        if (at >= outstanding || !P::kBreak.startsWith(read.sliced(at)))
            continue;
        if (at != 0 && (received + at) % P::kBlockSize != 0)
            continue;
        if (tail == P::kCodeLength)
            return {at, true, false};
        // "B" or "BR" the item could still hold as its last bytes is data.
        if (outstanding - at > tail)
            return {at, false, true};
    }
    return split;
}

} // namespace ItemDataRead
