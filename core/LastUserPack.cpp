/*
 * Packs the offline-user list into one byte block with QDataStream and empties the list, then adds
 * the entries back from that block in the same order. putBack must read the fields in the exact
 * order takeOut writes them.
 */
#include "core/LastUserPack.h"

#include <QDataStream>

namespace LastUserPack {

namespace {

QDataStream &operator<<(QDataStream &out, const HeardAt &at)
{
    return out << at.address << qint32(at.days) << at.lastDay;
}

QDataStream &operator>>(QDataStream &in, HeardAt &at)
{
    qint32 days = 0;
    in >> at.address >> days >> at.lastDay;
    at.days = days;
    return in;
}

} // namespace

QByteArray takeOut(KeyedCollection<LastUserEntry> &list)
{
    QByteArray packed;
    QDataStream out(&packed, QIODevice::WriteOnly);
    out << qint64(list.count());
    for (const auto &entry : list) {
        const LastUserEntry &e = entry.value;
        // Day counts go out as qint32 so their width in the block is fixed; putBack reads them
        // back in this same order.
        out << entry.key << e.gender << e.displayName << e.group << e.saved << qint32(e.daysSeen)
            << e.lastSeen << e.noted << e.claimed;
    }
    // Releasing the list's storage leaves the block as the only copy of the entries.
    list.clear();
    list.squeeze();
    return packed;
}

void putBack(const QByteArray &packed, KeyedCollection<LastUserEntry> &list)
{
    QDataStream in(packed);
    qint64 count = 0;
    in >> count;
    // The count written first says how many entries follow; the loop also stops once the stream's
    // status is no longer Ok.
    for (qint64 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString key;
        LastUserEntry e;
        qint32 daysSeen = 0;
        in >> key >> e.gender >> e.displayName >> e.group >> e.saved >> daysSeen >> e.lastSeen >>
            e.noted >> e.claimed;
        e.daysSeen = daysSeen;
        list.add(key, std::move(e));
    }
}

} // namespace LastUserPack
