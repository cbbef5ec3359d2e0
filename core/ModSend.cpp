/*
 * Builds the records this copy sends and hands them as datagrams to the start form's transfer
 * socket, encoded in the context's wire code page. Before anything goes out, the record's first
 * three characters are noted as LastSendMode of the target when it is a known user, and the host
 * becomes LastSendHost, even when no socket exists and nothing is sent. Texts are cut by CutPieces
 * and go as several records of one command, with "end" on the last. Status, name and group changes
 * and LGN are also noted in the dispatcher's OwnAnnouncements before they leave.
 */
#include "core/ModSend.h"

#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/OwnAnnouncements.h"
#include "core/UdpTransport.h"
#include "core/UserDirectory.h"
#include "core/frmStart.h"

#include <QStringList>

#include <initializer_list>

namespace ModSend {

namespace {

// Dereferences CurrentUser unchecked, so every sender needs a current user set.
const clsUser &me(const AppContext &ctx)
{
    return *ctx.CurrentUser;
}

bool send(AppContext &ctx, const MessageRecord &record, const QString &host)
{
    return SendUdpMessage(ctx, BuildMessage(record), host);
}

// A record from its fields in order, f0 first; the fields not given stay empty.
void send(AppContext &ctx, std::initializer_list<QString> fields, const QString &host)
{
    MessageRecord record;
    int i = 0;
    for (const QString &field : fields)
        record.field(i++) = field;
    send(ctx, record, host);
}

// What the copy says about itself, noted for reading its echo and the answers.
OwnAnnouncements *own(AppContext &ctx)
{
    // Null before the start form exists, which is why each caller checks before noting anything.
    return ctx.startForm ? &ctx.startForm->dispatcher().own() : nullptr;
}

} // namespace

bool SendUdpMessage(AppContext &ctx, const QString &text, const QString &host)
{
    // Noted even when the send below fails or no socket exists.
    if (UserPtr *user = ctx.Users.find(host))
        (*user)->LastSendMode = text.left(3);
    ctx.LastSendHost = host;
    UdpTransport *socket = ctx.startForm ? ctx.startForm->wnsTransfer() : nullptr;
    // Without the start form or its socket the result is false, though LastSendMode and
    // LastSendHost are already updated.
    if (!socket)
        return false;
    const QByteArray datagram = ctx.wireCodePage().fromUnicode(text);
    if (host == kBroadcastHost) {
        bool all = true;
        // socket->send stands left of && all, so every target is still tried after one fails; with
        // three targets and the second refusing, the third is sent and the result is false.
        for (const QHostAddress &target : ctx.endpoints.broadcastTargets)
            all = socket->send(datagram, target) && all;
        return all;
    }
    // A host that is not a literal IP address gives a null QHostAddress, and nothing is sent.
    const QHostAddress destination(host);
    return !destination.isNull() && socket->send(datagram, destination);
}

QStringList CutPieces(const QString &text, qsizetype length)
{
    QStringList pieces;
    // length must be above zero for start to advance. With 9000 characters and length 4000, starts
    // 0, 4000 and 8000 give pieces of 4000, 4000 and 1000.
    for (qsizetype start = 0; start < text.size(); start += length)
        pieces.append(text.mid(start, length));
    // An empty text still yields one empty piece, so a sender emits one record carrying "end".
    if (pieces.isEmpty())
        pieces.append(QString());
    return pieces;
}

void SendChatText(AppContext &ctx, const QString &text, const QString &host, int sealed)
{
    const QStringList pieces = CutPieces(text);
    MessageRecord r;
    r.f0 = QStringLiteral("CHT");
    r.f2 = me(ctx).HostIp;
    r.f3 = me(ctx).Hostname();
    r.f4 = me(ctx).NickName();
    r.f7 = me(ctx).Username();
    r.f8 = me(ctx).GroupName;
    // The sender's fields are set once and only f1 changes per piece; f5 and f6 stay as a fresh
    // record has them until the last piece. Any sealed value other than 1 goes as "0".
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        r.f1 = pieces.at(i);
        if (i == pieces.size() - 1) {
            r.f5 = sealed == 1 ? QStringLiteral("1") : QStringLiteral("0");
            r.f6 = QStringLiteral("end");
        }
        send(ctx, r, host);
    }
}

bool SendOfflineMsg(AppContext &ctx, const QString &text, const QString &host)
{
    const QStringList pieces = CutPieces(text);
    // CHF puts the username in f3, the hostname in f4 and the nickname in f5, unlike CHT.
    MessageRecord r;
    r.f0 = QStringLiteral("CHF");
    r.f2 = me(ctx).HostIp;
    r.f3 = me(ctx).Username();
    r.f4 = me(ctx).Hostname();
    r.f5 = me(ctx).NickName();
    r.f8 = me(ctx).GroupName;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        r.f1 = pieces.at(i);
        if (i == pieces.size() - 1)
            r.f6 = QStringLiteral("end");
        if (!send(ctx, r, host))
            return false;
    }
    return true;
}

void SendUserStatusMsg(AppContext &ctx, const QString &lMsg, const QString &lhost)
{
    // Noted before sending, so the status is recorded even when the datagram is refused.
    if (OwnAnnouncements *said = own(ctx))
        said->said(QStringLiteral("CST"), lMsg);
    const clsUser &u = me(ctx);
    send(ctx, {"CST", lMsg, u.HostIp, u.Username(), u.Hostname(), u.GroupName}, lhost);
}

void SendMessageOpen(AppContext &ctx, const QString &ltime, const QString &lhost)
{
    const clsUser &u = me(ctx);
    send(ctx, {"MOP", ltime, u.HostIp, u.Username(), u.Hostname(), u.GroupName}, lhost);
}

void SendQuitMsg(AppContext &ctx, const QString &host)
{
    SendQuitMsgToEach(ctx, {host});
}

void SendQuitMsgToEach(AppContext &ctx, const QStringList &hosts)
{
    const clsUser &u = me(ctx);
    MessageRecord quit;
    quit.f0 = QStringLiteral("QUT");
    quit.f1 = u.Hostname();
    quit.f2 = u.HostIp;
    quit.f3 = u.Username();
    quit.f4 = u.NickName();
    // Built and encoded once for all hosts; mode is the same prefix SendUdpMessage would note.
    const QString text = BuildMessage(quit);
    const QString mode = text.left(3);
    for (const QString &host : hosts) {
        if (UserPtr *user = ctx.Users.find(host))
            (*user)->LastSendMode = mode;
    }
    // Ends as the last host, as if each were sent in turn; an empty list leaves it unchanged.
    if (!hosts.isEmpty())
        ctx.LastSendHost = hosts.last();
    // With no socket nothing goes out, and there is no result to report it.
    if (UdpTransport *socket = ctx.startForm ? ctx.startForm->wnsTransfer() : nullptr)
        socket->sendToEach(ctx.wireCodePage().fromUnicode(text), hosts);
}

void SendVoiceStatusMsg(AppContext &ctx, const QString &status, const QString &host)
{
    const clsUser &u = me(ctx);
    send(ctx, {"VCT", status, u.HostIp, u.Hostname(), u.Username()}, host);
}

void SendVoiceInvite(AppContext &ctx, const QString &host)
{
    const clsUser &u = me(ctx);
    send(ctx, {"INV", u.Username(), u.HostIp, u.Hostname(), u.GroupName}, host);
}

void SendVoiceClose(AppContext &ctx, const QString &status, const QString &host)
{
    const clsUser &u = me(ctx);
    send(ctx, {"VCL", status, u.HostIp, u.Hostname(), u.Username()}, host);
}

void SendPingMsg(AppContext &ctx)
{
    // Broadcast to every target, carrying only the own address in f2.
    send(ctx, {"PNG", QString(), me(ctx).HostIp}, kBroadcastHost);
}

void SendNameExistsMsg(AppContext &ctx, const QString &host)
{
    send(ctx, {"IDN", QString(), me(ctx).HostIp}, host);
}

void SendBlockedMsg(AppContext &ctx, const QString &host, const QString &kind)
{
    const clsUser &u = me(ctx);
    // f6 holds the display name the directory gives for the own address.
    send(ctx,
         {"BLO", QString(), u.HostIp, u.Hostname(), u.Username(), kind,
          UserDirectory::GetUserDisplayName(ctx, u.HostIp)},
         host);
}

void SendNameChange(AppContext &ctx, const QString &host, const QString &name)
{
    if (OwnAnnouncements *said = own(ctx)) {
        said->said(QStringLiteral("NCH"), name);
        // Records when the name was announced to this host, by the context's clock.
        said->announcedTo(host, ctx.clock().now());
    }
    const clsUser &u = me(ctx);
    send(ctx, {"NCH", QString(), u.HostIp, name, u.Username(), u.Hostname()}, host);
}

void SendGroupChange(AppContext &ctx, const QString &host, const QString &oldGroup,
                     const QString &newGroup)
{
    if (OwnAnnouncements *said = own(ctx))
        said->said(QStringLiteral("GCH"), newGroup);
    // The old group travels in f1, the new one in f3.
    send(ctx, {"GCH", oldGroup, me(ctx).HostIp, newGroup}, host);
}

void SendGenderChange(AppContext &ctx, const QString &host, const QString &gender)
{
    const clsUser &u = me(ctx);
    send(ctx, {"GEN", QString(), u.HostIp, gender, u.Username(), u.Hostname()}, host);
}

void SendUserRecord(AppContext &ctx, const QString &command, const QString &host)
{
    // Only LGN marks an announcement to everyone; any other command is just sent.
    if (command == QLatin1String("LGN")) {
        if (OwnAnnouncements *said = own(ctx))
            said->announcedToEveryone(ctx.clock().now());
    }
    SendUdpMessage(ctx, UserRecordText(ctx, command), host);
}

QString UserRecordText(AppContext &ctx, const QString &command)
{
    const clsUser &u = me(ctx);
    MessageRecord record;
    int i = 0;
    // Hostname and username go upper-cased, the remaining fields as the user holds them.
    for (const QString &field : {command, u.Hostname().toUpper(), u.HostIp, u.Username().toUpper(),
                                 u.NickName(), u.GroupName, u.UserStatus, u.UserGender})
        record.field(i++) = field;
    return BuildMessage(record);
}

} // namespace ModSend
