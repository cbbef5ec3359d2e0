/*
 * Builds the group-chat records and sends each one to one host as a UDP message through ModSend. A
 * shared helper fills the command, the own address and the group key. Each Send function then adds
 * its own fields and returns ModSend's result. NewGroupKey and Pieces prepare the key and the text
 * pieces that these records carry.
 */
#include "groupchat/GroupRecords.h"

#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/ModSend.h"

#include <QRandomGenerator>

namespace GroupRecords {

namespace {

const clsUser &me(AppContext &ctx)
{
    // CurrentUser must be set before any record is built; it is dereferenced without a check.
    return *ctx.CurrentUser;
}

MessageRecord record(AppContext &ctx, const char *command, const QString &groupKey)
{
    MessageRecord r;
    r.f0 = QLatin1String(command);
    r.f2 = me(ctx).HostIp;
    r.f4 = groupKey;
    return r;
}

bool send(AppContext &ctx, const MessageRecord &r, const QString &host)
{
    return ModSend::SendUdpMessage(ctx, BuildMessage(r), host);
}

} // namespace

QString NewGroupKey(const QString &ownIp)
{
    // The random number is zero-padded to 16 hexadecimal digits, so every key has the same length
    // after the address and the "-".
    return ownIp + QLatin1Char('-') +
           QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
}

QStringList Pieces(const QString &text)
{
    // kPieceLength keeps each GCT record within one datagram.
    return ModSend::CutPieces(text, kPieceLength);
}

bool SendGroupInvite(AppContext &ctx, const QString &host, const QString &groupKey,
                     const QString &memberList)
{
    MessageRecord r = record(ctx, "GIV", groupKey);
    r.f1 = memberList;
    r.f3 = me(ctx).Username();
    return send(ctx, r, host);
}

bool SendGroupAdd(AppContext &ctx, const QString &host, const QString &groupKey)
{
    MessageRecord r = record(ctx, "GAD", groupKey);
    r.f1 = me(ctx).Username();
    r.f3 = me(ctx).Hostname();
    return send(ctx, r, host);
}

bool SendGroupRemove(AppContext &ctx, const QString &host, const QString &groupKey,
                     const QString &memberList)
{
    MessageRecord r = record(ctx, "GRV", groupKey);
    r.f1 = memberList;
    r.f3 = me(ctx).Username();
    return send(ctx, r, host);
}

bool SendGroupText(AppContext &ctx, const QString &host, const QString &groupKey,
                   const QString &piece, bool last, bool preset)
{
    MessageRecord r = record(ctx, "GCT", groupKey);
    r.f1 = piece;
    // A preset carries the user name in field 3, while every other piece carries the host name
    // there.
    r.f3 = preset ? me(ctx).Username() : me(ctx).Hostname();
    r.f5 = me(ctx).Username();
    // Field 6 is empty on every piece but the last.
    r.f6 = last ? QStringLiteral("end") : QString();
    r.f7 = me(ctx).Hostname();
    r.f8 = me(ctx).GroupName;
    return send(ctx, r, host);
}

bool SendGroupStatus(AppContext &ctx, const QString &host, const QString &groupKey,
                     const QString &status)
{
    MessageRecord r = record(ctx, "GST", groupKey);
    r.f1 = status;
    r.f3 = me(ctx).Username();
    r.f5 = me(ctx).Hostname();
    r.f6 = me(ctx).GroupName;
    return send(ctx, r, host);
}

} // namespace GroupRecords
