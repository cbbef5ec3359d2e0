#pragma once

#include <QString>

class clsUser;
struct MessageRecord;

// Checks a received record at the boundary, before any branch sees it.
namespace RecordCheck {

// The longest user, host or department name accepted from the network.
inline constexpr int kMaxNameLength = 64;
// The longest short text a peer names: a display name, a status, a gender, a
// time, a kind. Message bodies are bounded where they are collected.
inline constexpr int kMaxTextLength = 256;

// The field that carries the sender's own address, or -1 for commands without one.
int senderAddressField(const QString &command);
// False when a user, host or department field of the record is too long, or
// another short field of it (a display name, a status, a gender) is; or when
// any of them holds a control character. Such texts are kept in the lists on
// disk and shown in the windows, where a TAB or a line break would make
// fields and lines of their own.
bool namesAreSane(const MessageRecord &record);
// The text without its control characters, for texts read from a file.
QString WithoutControls(QStringView text);
// False when the record names its sender and the user known at its source
// address (atSource, null when nobody is known there) has other names: a
// record speaks only for the user at the address it came from. Log-in and its
// answers are not checked, since they say who is at that address now.
bool namesTheUserAtSource(const MessageRecord &record, const clsUser *atSource);

} // namespace RecordCheck
