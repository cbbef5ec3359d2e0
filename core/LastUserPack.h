#pragma once

#include "core/LastUserEntry.h"
#include "platform/KeyedCollection.h"

#include <QByteArray>

// The offline-user list out of the heap and back. Entries made one by one
// while a crowd came and went lie between the crowd's blocks; packed into
// one block while the crowd's pages go back, they are made anew side by side.
// Costs a copy of each entry's texts each way; the block holds the list's
// texts once (the list is bounded by the remembered users' bound).
namespace LastUserPack {

// Every entry, in the list's order, in one block; the list is left empty.
QByteArray takeOut(KeyedCollection<LastUserEntry> &list);
// Adds the entries of a block takeOut made to the list, in their order.
void putBack(const QByteArray &packed, KeyedCollection<LastUserEntry> &list);

} // namespace LastUserPack
