#pragma once

#include <QString>
#include <QStringList>

class AppContext;

// The group-chat records this copy writes, each sent as one datagram to one
// member. Every record carries the own address in field 2 and the group key in
// field 4.
namespace GroupRecords {

// The longest piece of a message's rich text in one GCT record: it keeps the
// record within one datagram.
inline constexpr int kPieceLength = 8000;

// A key no other conversation on the network is likely to have: the own
// address and a random 64-bit number in hexadecimal.
QString NewGroupKey(const QString &ownIp);
// The whole text in pieces of at most kPieceLength; an empty text is one empty piece.
QStringList Pieces(const QString &text);

// GIV: memberList holds the members on line, joined by ";".
bool SendGroupInvite(AppContext &ctx, const QString &host, const QString &groupKey,
                     const QString &memberList);
// GAD: the own user joins at host.
bool SendGroupAdd(AppContext &ctx, const QString &host, const QString &groupKey);
// GRV: memberList holds the removed members, joined by ";".
bool SendGroupRemove(AppContext &ctx, const QString &host, const QString &groupKey,
                     const QString &memberList);
// GCT: one piece of a message; last marks the final one with "end". A preset
// sent at once carries the own user name in field 3, the rest the host name.
bool SendGroupText(AppContext &ctx, const QString &host, const QString &groupKey,
                   const QString &piece, bool last, bool preset = false);
// GST: "1" when the own user starts typing, "0" when he stops.
bool SendGroupStatus(AppContext &ctx, const QString &host, const QString &groupKey,
                     const QString &status);

} // namespace GroupRecords
