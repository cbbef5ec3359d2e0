#pragma once

#include <QString>

struct MessageRecord;

// Checks a received record at the boundary, before any branch sees it.
namespace RecordCheck {

// The longest user, host or department name accepted from the network.
inline constexpr int kMaxNameLength = 64;

// The field that carries the sender's own address, or -1 for commands without one.
int senderAddressField(const QString &command);
// False when a user, host or department field of the record is too long or
// holds a control character.
bool namesAreSane(const MessageRecord &record);

} // namespace RecordCheck
