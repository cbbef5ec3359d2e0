#pragma once

#include <QString>

class AppContext;

// Every record leaves the program through these procedures.
namespace ModSend {

// The destination that stands for every copy on the network.
inline const QString kBroadcastHost = QStringLiteral("255.255.255.255");
// Long texts travel in pieces of at most this many characters.
inline constexpr int kPieceLength = 4000;

// Sends one record to a host, port 7000; the broadcast host goes to every
// broadcast target of this copy. True when the socket took every datagram.
bool SendUdpMessage(AppContext &ctx, const QString &text, const QString &host);
// A chat message as CHT pieces; the last one carries "end" and the sealed flag.
void SendChatText(AppContext &ctx, const QString &text, const QString &host, int sealed);
// The pieces of a text: every character, in pieces of at most length.
QStringList CutPieces(const QString &text, qsizetype length = kPieceLength);

void SendUserStatusMsg(AppContext &ctx, const QString &lMsg, const QString &lhost);
void SendMessageOpen(AppContext &ctx, const QString &ltime, const QString &lhost);
void SendQuitMsg(AppContext &ctx, const QString &host);
// The same log-out to each host, the record made once and handed to the
// socket in as few calls as it takes (the exit tells every known user).
void SendQuitMsgToEach(AppContext &ctx, const QStringList &hosts);
void SendVoiceStatusMsg(AppContext &ctx, const QString &status, const QString &host);
void SendVoiceInvite(AppContext &ctx, const QString &host);
void SendVoiceClose(AppContext &ctx, const QString &status, const QString &host);
void SendPingMsg(AppContext &ctx);
void SendNameExistsMsg(AppContext &ctx, const QString &host);
// The text as CHF pieces; false as soon as the socket refuses one, the rest unsent.
bool SendOfflineMsg(AppContext &ctx, const QString &text, const QString &host);
void SendBlockedMsg(AppContext &ctx, const QString &host, const QString &kind);
// Profile changes of the local user.
void SendNameChange(AppContext &ctx, const QString &host, const QString &name);
void SendGroupChange(AppContext &ctx, const QString &host, const QString &oldGroup,
                     const QString &newGroup);
void SendGenderChange(AppContext &ctx, const QString &host, const QString &gender);
// The own fields of LGN, USR and POG.
void SendUserRecord(AppContext &ctx, const QString &command, const QString &host);
// The wire text of such a record.
QString UserRecordText(AppContext &ctx, const QString &command);

} // namespace ModSend
