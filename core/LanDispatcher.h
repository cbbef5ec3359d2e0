#pragma once

#include "core/NoticeLimiter.h"
#include "core/OwnAnnouncements.h"
#include "core/PeerWindowBudget.h"
#include "core/RememberedNames.h"
#include "core/UserNickIndex.h"
#include "core/VoiceCommands.h"

#include <QSet>
#include <QString>
#include <QTimer>

class AppContext;
class ChatWindow;
class Presence;
struct MessageRecord;

// Handles every record that arrives on the UDP socket: checks its sender and
// names, picks the branch by its command and acts on it.
class LanDispatcher
{
public:
    // An offline message collected from pieces larger than this is dropped.
    static constexpr qsizetype kMaxMessageChars = 512 * 1024;

    LanDispatcher(AppContext &ctx, Presence &presence);

    // text: the whole datagram; source: the address it came from; answered:
    // a log-in or ping that the socket's reader has already answered.
    void DispatchLanMessage(const QString &text, const QString &source, bool answered = false);

    // Messages dropped because peers already hold as many windows as they may open.
    int droppedForWindows() const { return mWindows.droppedCount(); }
    int refusedNotices() const { return mNotices.refusedCount(); }
    VoiceCommands &voice() { return mVoice; }
    // What this copy said about itself lately.
    OwnAnnouncements &own() { return mOwn; }
    // Who holds which display name among the users on line.
    const UserNickIndex &nickNames() const { return mNickNames; }

    // The chat window of user@host at ip, opened when needed; null when that
    // user's window is bound to another address or no window may be opened.
    ChatWindow *peerChatWindow(const QString &user, const QString &host, const QString &ip);
    // The open chat window of user@host when it is the conversation with ip.
    ChatWindow *openChatWith(const QString &user, const QString &host, const QString &ip);
    // False (and the message counted as dropped) when no more windows may open.
    bool roomForPeerWindow();
    // Counts a window a peer made this copy open.
    void peerWindowOpened(QWidget *window) { mWindows.opened(window); }
    // A notice of a peer's shown in a window of its own (a reminder he sent):
    // within his share of the notices, the boxes open at once and the
    // windows peers open. False when it may not open; the user is told (the
    // summary of notices held back, or once that the windows are full).
    bool roomForPeerNotice(const QString &sender, const QString &kind);
    // Counts a window so opened in both bounds, until it is gone.
    void peerNoticeOpened(QWidget &window);

private:
    // why: the kind of drop, a fixed text.
    void logDropped(const QString &source, const char *why);
    void onLogIn(MessageRecord &r, bool answered);
    void onNameExists(const QString &source);
    void onPing(const MessageRecord &r, bool answered);
    void onTyping(const MessageRecord &r);
    void onChat(const MessageRecord &r);
    void onBlocked(const MessageRecord &r);
    void onOffline(const MessageRecord &r);
    void onQuit(const MessageRecord &r);
    void onStatus(MessageRecord &r);
    void onGroupChange(MessageRecord &r);
    void onNameChange(MessageRecord &r);
    // What came of the names a user would be shown by.
    struct NameClaim
    {
        QString key;    // USERNAME@HOSTNAME of the one who announced it
        QString holder; // the address of a user on line who holds his display name, or ""
        bool refused = false;
        bool remembered = false; // the offline-user list remembers him under it
        bool named = false;      // he is shown by a display name
        // His user@host form looks like another's name: without a display
        // name he is shown with his address.
        bool byAddress = false;
        // The offline-user list keeps the name it has for him rather than
        // the one he is shown by now, which would look like another's there.
        bool keepsListedName() const { return (refused && remembered) || (byAddress && !named); }
    };
    // Who holds a look (UserNickIndex::keyOf) first: a user on line, else an
    // entry of the offline-user list.
    struct LookHolder
    {
        QString online;     // his address, or ""
        QString remembered; // the entry's key, or ""
        // The look is the user's under key at ip, or nobody's.
        bool leftTo(const QString &ip, const QString &key) const;
    };
    LookHolder holderOf(const QString &look);
    // The name is nobody's but that of the user under key at ip.
    bool mayShow(const QString &name, const QString &key, const QString &ip);
    // Judges the names a user would be shown by, in turn: a display name
    // that looks like one another user holds is cleared (he is then shown by
    // his user@host), and a user@host form that looks like another's name
    // has him shown with his address. A name belongs to the user on line who
    // holds it first, else to the first entry of the offline-user list
    // remembered under it.
    NameClaim judgeNames(QString &name, const QString &user, const QString &host,
                         const QString &ip);
    // Takes in the user of an LGN, USR or POG whose name was judged.
    void addUser(MessageRecord &r, const NameClaim &claim);
    void onGenderChange(const MessageRecord &r);
    void onMessageOpened(const MessageRecord &r);
    void onBlink(const MessageRecord &r, const QString &source);

    bool isOwnBroadcast(const MessageRecord &r) const;
    // Puts back the value the user typed into this copy's own echo of an
    // announcement (field index of the command's value).
    void keepOwnValue(MessageRecord &r, int field) const;
    // An LGN from a user on line at that address under the names he is known
    // by; announced: the display name the record came with.
    bool isRepeatLogIn(const MessageRecord &r, const QString &announced, bool nameRefused) const;
    bool option(int index) const;
    // The sound file of a log-in (0) or log-out (1) card, when sounds are on.
    QString greetingSound(int index) const;
    // Shows a notice a peer caused, unless too many have been shown lately; true when shown.
    bool notice(const QString &sender, const QString &kind, const QString &text);
    // The one summary box of the senders over their share, one line each:
    // written at once when a sender gets his line, else within a second.
    void summarizeHeldNotices();
    void writeSummary();
    // Adds a piece to a message under way; false when the message grew larger
    // than cap. Past the cap the message is dropped, or with keepHead kept as
    // far as the cap, and the rest of it is dropped up to its last piece.
    bool appendPiece(const QString &stream, QString &collected, const QString &piece, bool last,
                     qsizetype cap = kMaxMessageChars, bool keepHead = false);
    // Shows the chat message collected in the window, cut to what a copy can
    // send; the sender's notice says when it was cut.
    void showChat(ChatWindow &chat, const QString &source);
    void handOn(MessageRecord &r, const QString &text, const QString &source);
    // The name the user tree shows the user at ip by; "" when none is there.
    QString treeName(const QString &ip) const;
    // The name a notice or window gives the sender of a record, from the
    // names the record gives.
    QString noticeName(const QString &nick, const QString &user, const QString &host,
                       const QString &ip);

    AppContext &mCtx;
    Presence &mPresence;
    NoticeLimiter &mNotices;
    PeerWindowBudget mWindows;
    VoiceCommands mVoice;
    UserNickIndex mNickNames;
    RememberedNames mRemembered;
    OwnAnnouncements mOwn;
    QTimer mSummaryTimer;
    // Senders whose message under way was dropped for its size: a stream at
    // most for each window a message goes to (a chat and an offline viewer a
    // sender), let go with the message's last piece or the next one's first.
    QSet<QString> mOversized;
};
