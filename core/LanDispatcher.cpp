#include "core/LanDispatcher.h"

#include "core/CoreLog.h"

#include "core/AppContext.h"
#include "core/ChatMessageCap.h"
#include "core/ChatWindow.h"
#include "core/GreetingBound.h"
#include "core/IdleDetector.h"
#include "core/MainWindowLink.h"
#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/ModNotices.h"
#include "core/ModPlugin.h"
#include "core/ModSend.h"
#include "core/OfflineChatWindow.h"
#include "core/Presence.h"
#include "core/RecordCheck.h"
#include "core/RepeatedWarnings.h"
#include "core/UserDirectory.h"
#include "core/UserOptions.h"
#include "core/WindowFactory.h"
#include "core/WindowRegistry.h"
#include "platform/ReceiptTime.h"
#include "platform/SafeName.h"

#include <QStringList>

using ModCommon::ProperCase;

namespace {

const QString kDispatcherTitle = QStringLiteral("Velmora");
const QString kRtfStart = QStringLiteral("{\\rtf");
const QString kWindowsFull =
    QStringLiteral("Other users have opened too many conversation windows. Their messages that "
                   "would open another one are dropped until some of these windows are closed.");

// Senders named in the summary of held-back notices; the rest share a line.
constexpr qsizetype kSummaryLines = 10;

// Commands the subsystems that serve them register handlers for.
const QStringList kHandedOn = {"GIV", "GAD", "GRV", "GCT", "GST", "RMD"};

bool is(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The field in which a record announces its sender's display name, or -1.
int announcedNameField(const QString &command)
{
    if (command == QLatin1String("LGN") || command == QLatin1String("USR") ||
        command == QLatin1String("POG"))
        return 4;
    return command == QLatin1String("NCH") ? 3 : -1;
}

} // namespace

LanDispatcher::LanDispatcher(AppContext &ctx, Presence &presence)
    : mCtx(ctx)
    , mPresence(presence)
    , mNotices(*ctx.PeerNotices)
    , mVoice(ctx, *this)
{
    mSummaryTimer.setSingleShot(true);
    mSummaryTimer.setInterval(1000);
    QObject::connect(&mSummaryTimer, &QTimer::timeout, [this] { writeSummary(); });
    // The name indexes hold the users who left (the one of those on line
    // their very records) until the next log-in asks them. The one of the
    // remembered users holds their keys, which the list's repacking makes
    // anew: it forgets them all and is built again at the next look-up.
    presence.departures().alsoShrink([this] { mNickNames.compact(mCtx.Users); });
    presence.departures().alsoRepack([this] { mRemembered.forget(); }, {});
}

void LanDispatcher::logDropped(const QString &source, const char *why)
{
    // One line a minute for each reason, with its count, however many
    // addresses a flood comes from.
    mCtx.Warnings->warn(lcCore, why, QStringLiteral("from ") + source);
}

void LanDispatcher::DispatchLanMessage(const QString &text, const QString &source, bool answered)
{
    MessageRecord r;
    QString separator;
    ParseMessage(text, r, separator);
    const QString command = r.f0.toUpper();

    // A record speaks for the address it came from and for nobody else.
    const int addressField = RecordCheck::senderAddressField(command);
    if (addressField >= 0 && r.field(addressField) != source)
        return logDropped(source, "record dropped: it names another address as its sender");
    if (!RecordCheck::namesAreSane(r))
        return logDropped(source,
                          "record dropped: a name is too long or holds a control character");
    // ... and, where it names its sender, only for the user known at that address.
    if (!RecordCheck::namesTheUserAtSource(r, mCtx.Users.value(source).get()))
        return logDropped(source, "record dropped: it names another user than the one known there");

    // A display name reads as what it shows: what draws nothing goes before
    // the name is judged, kept or shown.
    if (const int nameField = announcedNameField(command); nameField >= 0)
        r.field(nameField) = SafeName::withoutInvisible(r.field(nameField));

    if (command == QLatin1String("LGN"))
        onLogIn(r, answered);
    else if (command == QLatin1String("IDN"))
        onNameExists(source);
    else if (command == QLatin1String("USR") || command == QLatin1String("POG")) {
        const NameClaim claim = judgeNames(r.f4, r.f3, r.f1, r.f2);
        addUser(r, claim);
    } else if (command == QLatin1String("PNG"))
        onPing(r, answered);
    else if (command == QLatin1String("STA"))
        onTyping(r);
    else if (command == QLatin1String("CHT"))
        onChat(r);
    else if (command == QLatin1String("BLO"))
        onBlocked(r);
    else if (command == QLatin1String("CHF"))
        onOffline(r);
    else if (command == QLatin1String("INV"))
        mVoice.onInvite(r);
    else if (command == QLatin1String("VCT"))
        mVoice.onAnswer(r);
    else if (command == QLatin1String("VCL"))
        mVoice.onClosed(r);
    else if (command == QLatin1String("QUT"))
        onQuit(r);
    else if (command == QLatin1String("CST"))
        onStatus(r);
    else if (command == QLatin1String("GCH"))
        onGroupChange(r);
    else if (command == QLatin1String("NCH"))
        onNameChange(r);
    else if (command == QLatin1String("GEN"))
        onGenderChange(r);
    else if (command == QLatin1String("MOP"))
        onMessageOpened(r);
    else if (kHandedOn.contains(command))
        handOn(r, text, source);
    else if (command == QLatin1String("BLK"))
        onBlink(r, source);
    else
        notice(source, QStringLiteral("invalid"),
               QStringLiteral("Invalid command detected - ") + r.f0);
}

void LanDispatcher::handOn(MessageRecord &r, const QString &text, const QString &source)
{
    const QString command = r.f0.toUpper();
    // A reminder comes only from a known user (whose names it gives, as checked above).
    if (command == QLatin1String("RMD") && !mCtx.Users.contains(source))
        return;
    const auto it = mCtx.CommandHandlers.constFind(command);
    if (it != mCtx.CommandHandlers.constEnd())
        (*it)(r, text, source);
}

bool LanDispatcher::isOwnBroadcast(const MessageRecord &r) const
{
    return mCtx.CurrentUser->HostIp == r.f2;
}

void LanDispatcher::keepOwnValue(MessageRecord &r, int field) const
{
    if (!isOwnBroadcast(r))
        return;
    r.field(field) = mOwn.typed(r.f0.toUpper(), r.field(field));
}

bool LanDispatcher::option(int index) const
{
    return mCtx.UserOpt && mCtx.UserOpt->GeneralOption(index);
}

QString LanDispatcher::greetingSound(int index) const
{
    return option(GenOpt::PlaySounds) ? mCtx.SoundFiles[index] : QString();
}

bool LanDispatcher::notice(const QString &sender, const QString &kind, const QString &text)
{
    if (mNotices.show(mCtx.prompt(), sender, kind, text, kDispatcherTitle,
                      PromptService::Icon::Information))
        return true;
    summarizeHeldNotices();
    return false;
}

void LanDispatcher::summarizeHeldNotices()
{
    // A flood rewrites the box at most once a second, and at once when a
    // sender gets a line of his own.
    if (mNotices.heldBackGrew() && mNotices.heldBack().size() <= kSummaryLines) {
        writeSummary();
        return;
    }
    if (!mSummaryTimer.isActive())
        mSummaryTimer.start();
}

void LanDispatcher::writeSummary()
{
    mSummaryTimer.stop();
    const QList<NoticeLimiter::Held> all = mNotices.heldBack();
    QStringList lines{QStringLiteral("Notices not shown, as too many came at once:")};
    // A box that fits on the screen: the first senders by name, the rest together.
    int othersCount = 0;
    for (qsizetype i = kSummaryLines; i < all.size(); ++i)
        othersCount += all.at(i).count;
    for (const NoticeLimiter::Held &held :
         all.first(std::min<qsizetype>(kSummaryLines, all.size()))) {
        QString who = held.sender;
        if (held.sender.isEmpty())
            who = QStringLiteral("Other senders");
        else if (mCtx.Users.contains(held.sender))
            who = ProperCase(UserDirectory::GetUserDisplayName(mCtx, held.sender)) +
                  QStringLiteral(" (") + held.sender + QLatin1Char(')');
        lines << QStringLiteral("%1: %2").arg(who).arg(held.count);
    }
    if (othersCount > 0)
        lines << QStringLiteral("Other senders: %1").arg(othersCount);
    mCtx.prompt().summarize(lines.join(QLatin1Char('\n')), kDispatcherTitle);
}

bool LanDispatcher::roomForPeerWindow()
{
    if (mWindows.hasRoom())
        return true;
    if (mWindows.dropped())
        mCtx.prompt().notify(kWindowsFull, kDispatcherTitle, PromptService::Icon::Warning);
    return false;
}

bool LanDispatcher::roomForPeerNotice(const QString &sender, const QString &kind)
{
    if (!mNotices.allowWindow(sender, kind)) {
        summarizeHeldNotices();
        return false;
    }
    return roomForPeerWindow();
}

void LanDispatcher::peerNoticeOpened(QWidget &window)
{
    mNotices.opened(window);
    mWindows.opened(&window);
}

ChatWindow *LanDispatcher::openChatWith(const QString &user, const QString &host, const QString &ip)
{
    auto *chat = dynamic_cast<ChatWindow *>(
        WindowRegistry::Find(mCtx.ChatWindows, user + QLatin1Char('@') + host));
    // A copy at another address that gives the same names does not write
    // into that user's conversation.
    return chat && chat->mUserip == ip ? chat : nullptr;
}

ChatWindow *LanDispatcher::peerChatWindow(const QString &user, const QString &host,
                                          const QString &ip)
{
    const bool isOpen = WindowRegistry::Find(mCtx.ChatWindows, user + QLatin1Char('@') + host);
    if (isOpen) {
        if (!openChatWith(user, host, ip))
            return nullptr;
        return WindowRegistry::OpenChatWindow(mCtx, user, host, ip);
    }
    if (!roomForPeerWindow())
        return nullptr;
    ChatWindow *chat = WindowRegistry::OpenChatWindow(mCtx, user, host, ip);
    if (chat)
        mWindows.opened(chat->widget());
    return chat;
}

QString LanDispatcher::treeName(const QString &ip) const
{
    return ProperCase(UserDirectory::GetUserDisplayName(mCtx, ip));
}

QString LanDispatcher::noticeName(const QString &nick, const QString &user, const QString &host,
                                  const QString &ip)
{
    // The display name a record claims, unless it is another's: then a user
    // on line is named as the tree names him, anyone else by his user@host.
    if (!nick.isEmpty()) {
        if (mayShow(nick, (user + QLatin1Char('@') + host).toUpper(), ip))
            return nick;
        if (mCtx.Users.contains(ip))
            return UserDirectory::GetUserDisplayName(mCtx, ip);
        return ProperCase(user + QLatin1Char('@') + host);
    }
    if (!user.isEmpty())
        return ProperCase(user);
    return ProperCase(host) + QLatin1Char('@') + ProperCase(ip);
}

bool LanDispatcher::appendPiece(const QString &stream, QString &collected, const QString &piece,
                                bool last, qsizetype cap, bool keepHead)
{
    // Once a message outgrows the cap, the rest of it is dropped too, up to
    // its last piece or the start of the next message.
    if (piece.startsWith(kRtfStart))
        mOversized.remove(stream);
    if (mOversized.contains(stream)) {
        if (last)
            mOversized.remove(stream);
        return false;
    }
    if (collected.size() + piece.size() > cap) {
        if (keepHead)
            collected += piece.left(cap - collected.size());
        else
            collected.clear();
        if (!last)
            mOversized.insert(stream);
        return false;
    }
    collected += piece;
    return true;
}

void LanDispatcher::onLogIn(MessageRecord &r, bool answered)
{
    if (isOwnBroadcast(r))
        return;
    const QString announced = r.f4;
    const NameClaim claim = judgeNames(r.f4, r.f3, r.f1, r.f2);
    // A user on line who announces himself again under the same names is no
    // news.
    const bool news = option(GenOpt::LogInPopups) && !isRepeatLogIn(r, announced, claim.refused);
    if (claim.refused && claim.holder == mCtx.CurrentUser->HostIp)
        ModSend::SendNameExistsMsg(mCtx, r.f2);
    const QString newcomer = r.f2;
    const UserPtr before = mCtx.Users.value(newcomer);
    const QString beforeName = treeName(newcomer);
    addUser(r, claim);
    const UserPtr now = mCtx.Users.value(newcomer);
    // Another user who was on line at that address has gone from the tree.
    if (before && before != now && before->Active && before->userKey() != claim.key &&
        option(GenOpt::LogInPopups))
        ModNotices::ShowGreetings(mCtx, beforeName, QStringLiteral("logged out."), 1,
                                  greetingSound(1), before->userKey());
    // The card names him as the tree does: not by a name he was refused.
    if (news)
        ModNotices::ShowGreetings(mCtx,
                                  now ? treeName(newcomer) : noticeName(r.f4, r.f3, r.f1, r.f2),
                                  QStringLiteral("logged in."), 1, greetingSound(0),
                                  (r.f3 + QLatin1Char('@') + r.f1).toUpper());
    if (!answered)
        ModSend::SendUserRecord(mCtx, QStringLiteral("USR"), newcomer);
}

bool LanDispatcher::LookHolder::leftTo(const QString &ip, const QString &key) const
{
    // Whoever shows it on line keeps it; he does not compete with himself.
    if (!online.isEmpty())
        return online == ip;
    // Nobody shows it now: it stays with the one remembered under it.
    return remembered.isEmpty() || remembered.compare(key, Qt::CaseInsensitive) == 0;
}

LanDispatcher::LookHolder LanDispatcher::holderOf(const QString &look)
{
    return {mNickNames.holderOf(mCtx.Users, look), mRemembered.ownerOf(mCtx.lvwLastUsers, look)};
}

bool LanDispatcher::mayShow(const QString &name, const QString &key, const QString &ip)
{
    return holderOf(mNickNames.nameKey(name)).leftTo(ip, key);
}

LanDispatcher::NameClaim LanDispatcher::judgeNames(QString &name, const QString &user,
                                                   const QString &host, const QString &ip)
{
    NameClaim claim;
    claim.key = (user + QLatin1Char('@') + host).toUpper();
    if (!name.isEmpty()) {
        const LookHolder holder = holderOf(mNickNames.nameKey(name));
        claim.holder = holder.online;
        claim.remembered = holder.remembered.compare(claim.key, Qt::CaseInsensitive) == 0;
        claim.refused = !holder.leftTo(ip, claim.key);
        if (claim.refused)
            name.clear();
    }
    claim.named = !name.isEmpty();
    claim.byAddress = !mayShow(claim.key, claim.key, ip);
    return claim;
}

void LanDispatcher::addUser(MessageRecord &r, const NameClaim &claim)
{
    // The offline-user list takes the name a user is shown with, unless it
    // would look like another's there: a name he is remembered under is not
    // lost because another shows it just now.
    const LastUserEntry *before =
        claim.keepsListedName() ? mCtx.lvwLastUsers.find(claim.key) : nullptr;
    const QString kept = before ? before->displayName : QString();
    mRemembered.sync(mCtx.lvwLastUsers);
    mPresence.AddUserFromRecord(r, claim.byAddress);
    // One who came back may now be shown otherwise.
    if (const UserPtr now = mCtx.Users.value(r.f2))
        mNickNames.renamed(now);
    if (before) {
        if (LastUserEntry *entry = mCtx.lvwLastUsers.find(claim.key))
            entry->displayName = kept;
    }
    mRemembered.noteEntry(mCtx.lvwLastUsers, claim.key);
}

bool LanDispatcher::isRepeatLogIn(const MessageRecord &r, const QString &announced,
                                  bool nameRefused) const
{
    const UserPtr known = mCtx.Users.value(r.f2);
    if (!known || !known->Active)
        return false;
    if (known->Username().compare(r.f3, Qt::CaseInsensitive) != 0 ||
        known->Hostname().compare(r.f1, Qt::CaseInsensitive) != 0)
        return false;
    // A display name another user held was not kept for him, so he is listed without one.
    if (known->NickName().isEmpty())
        return announced.trimmed().isEmpty() || nameRefused;
    return known->NickName().trimmed().compare(announced.trimmed(), Qt::CaseInsensitive) == 0;
}

void LanDispatcher::onNameExists(const QString &source)
{
    if (!mOwn.takeNameAnswer(source, mCtx.clock().now()))
        return;
    // The notice is about this copy's own name, so one is enough whoever says it.
    if (notice(QString(), QStringLiteral("IDN"),
               QStringLiteral("Display Name already exists in user list")))
        mCtx.mainWindow().ShowProfileDialog(2);
}

void LanDispatcher::onPing(const MessageRecord &r, bool answered)
{
    if (isOwnBroadcast(r) || answered)
        return;
    ModSend::SendUserRecord(mCtx, QStringLiteral("POG"), r.f2);
}

void LanDispatcher::onTyping(const MessageRecord &r)
{
    if (!UserDirectory::CheckUser(mCtx, r.f2))
        return;
    if (ChatWindow *chat = openChatWith(r.f4, r.f3, r.f2))
        chat->SetStatusMsg(r.f1.toInt(), noticeName(r.f5, r.f4, r.f3, r.f2), r.f4, r.f3, r.f2);
}

void LanDispatcher::onChat(const MessageRecord &r)
{
    if (!mCtx.UserOpt->AllowIncomingMsg(r.f7 + QLatin1Char('@') + r.f3, r.f8)) {
        ModSend::SendBlockedMsg(mCtx, r.f2, QStringLiteral("Chat"));
        return;
    }
    if (!UserDirectory::CheckUser(mCtx, r.f2))
        return;
    ChatWindow *chat = peerChatWindow(r.f7, r.f3, r.f2);
    if (!chat)
        return;
    // A new rich-text stream means the last piece of the previous message was
    // lost; that message is shown as it stands and this one starts afresh.
    if (r.f1.startsWith(kRtfStart) && !chat->mMsgData.isEmpty())
        showChat(*chat, r.f2);
    const bool last = is(r.f6, "end");
    appendPiece(r.f2, chat->mMsgData, r.f1, last, ChatMessageCap::kMaxRichText, true);
    if (!last)
        return;
    if (r.f5.toInt() == 1)
        chat->showSeal();
    showChat(*chat, r.f2);
}

void LanDispatcher::showChat(ChatWindow &chat, const QString &source)
{
    const bool cut = chat.mMsgData.size() >= ChatMessageCap::kMaxRichText;
    if (ChatMessageCap::Cut(chat.mMsgData) || cut)
        notice(source, QStringLiteral("long chat"),
               QStringLiteral("A message from %1 was longer than a chat message can be; only "
                              "its first %2 characters are shown.")
                   .arg(ProperCase(UserDirectory::GetUserDisplayName(mCtx, source)))
                   .arg(ChatMessageCap::kMaxCharacters));
    chat.SetChatMsg();
}

void LanDispatcher::onBlocked(const MessageRecord &r)
{
    const QString name = ProperCase(noticeName(r.f6, r.f4, r.f3, r.f2));
    const QString kind = r.f5.toUpper();
    QString opening;
    if (kind == QLatin1String("CHAT"))
        opening = QStringLiteral("Your Chatting message can't be reached to the user '");
    else if (kind == QLatin1String("VOICE"))
        opening =
            QStringLiteral("Your message belongs to Voice Chat can't be reached to the user '");
    else if (kind == QLatin1String("OFFLINE"))
        opening = QStringLiteral("Your Offline message can't be reached to the user '");
    else if (kind == QLatin1String("GROUP"))
        opening = QStringLiteral("Your Group Chat message can't be reached to the user '");
    else
        return;
    notice(r.f2, QStringLiteral("BLO ") + kind,
           opening + name +
               QStringLiteral("'.\r\nThat user blocks your messages! Please get permission to "
                              "that user!"));
}

void LanDispatcher::onOffline(const MessageRecord &r)
{
    if (!mCtx.UserOpt->AllowIncomingMsg(r.f3 + QLatin1Char('@') + r.f4, r.f8)) {
        ModSend::SendBlockedMsg(mCtx, r.f2, QStringLiteral("Offline"));
        return;
    }
    auto *viewer = dynamic_cast<OfflineChatWindow *>(WindowRegistry::Find(mCtx.OfflineChats, r.f2));
    if (!viewer) {
        if (!roomForPeerWindow())
            return;
        viewer = mCtx.windows().CreateOfflineChatWindow();
        if (!viewer)
            return;
        viewer->mUser = r.f3;
        viewer->mHost = r.f4;
        WindowRegistry::Register(mCtx, mCtx.OfflineChats, r.f2, viewer->widget());
        mWindows.opened(viewer->widget());
    }
    if (r.f1.startsWith(kRtfStart) && !viewer->mMsgData.isEmpty())
        viewer->SetChatMsg(noticeName(r.f5, r.f3, r.f4, r.f2));
    if (!appendPiece(QStringLiteral("CHF ") + r.f2, viewer->mMsgData, r.f1, is(r.f6, "end")))
        return;
    if (!is(r.f6, "end"))
        return;
    viewer->SetChatMsg(noticeName(r.f5, r.f3, r.f4, r.f2));
    if (option(GenOpt::AcknowledgeSealed))
        ModSend::SendMessageOpen(
            mCtx, ReceiptTime::DateTime(mCtx.clock().now(), QLocale::system(), mCtx.wireCodePage()),
            r.f2);
}

void LanDispatcher::onQuit(const MessageRecord &r)
{
    // Nobody to say goodbye for: an address no user is known at shows nothing.
    const UserPtr user = mCtx.Users.value(r.f2);
    // By the name the tree showed him with, not one his record claims.
    const QString name = treeName(r.f2);
    mPresence.RemoveFromUserList(r.f2, false);
    if (user && option(GenOpt::LogInPopups))
        ModNotices::ShowGreetings(mCtx, name, QStringLiteral("logged out."), 1, greetingSound(1),
                                  user->userKey());
}

void LanDispatcher::onStatus(MessageRecord &r)
{
    UserPtr *user = mCtx.Users.find(r.f2);
    if (!user)
        return;
    keepOwnValue(r, 1);
    (*user)->UserStatus = r.f1;
    // The idle detector waits for different things while "Idle" is shown.
    if (*user == mCtx.CurrentUser && mCtx.tmrIdle)
        mCtx.tmrIdle->statusChanged();
    QString text = ProperCase(UserDirectory::GetUserDisplayName(mCtx, r.f2));
    if (!r.f1.isEmpty())
        text += QStringLiteral(" (") + ProperCase(r.f1) + QLatin1Char(')');
    mCtx.mainWindow().SetUserNodeText(r.f2, text);
}

void LanDispatcher::onGroupChange(MessageRecord &r)
{
    // Every user is in a department, as when he logs in without one.
    keepOwnValue(r, 3);
    if (r.f3.isEmpty())
        r.f3 = QStringLiteral("OTHERS");
    mPresence.RefreshUserEntry(r.f2, 3, r.f3);
    UserPtr *user = mCtx.Users.find(r.f2);
    if (!user)
        return;
    // The user leaves the department this copy counted him in, whatever the
    // record names as his previous one.
    r.f1 = (*user)->GroupName;
    (*user)->GroupName = r.f3.toUpper();
    if ((*user)->Active) {
        mPresence.ChangeUserGroup(r.f1, r.f3);
    } else {
        // Not counted since the last refresh: only the views change.
        r.f1 = r.f1.toUpper();
        r.f3 = r.f3.toUpper();
        mCtx.gEvent->RaiseGroupModify(QString(), clsEvent::GroupsRebuilt);
    }
    ModPlugin::SendPluginMsg(mCtx, r);
}

void LanDispatcher::onNameChange(MessageRecord &r)
{
    keepOwnValue(r, 3);
    const UserPtr user = mCtx.Users.value(r.f2);
    const QString userName = user ? user->Username() : QString();
    const QString hostName = user ? user->Hostname() : QString();
    NameClaim claim;
    if (!isOwnBroadcast(r)) {
        claim = judgeNames(r.f3, userName, hostName, r.f2);
        // Before the windows hear of the new name, so they show him as judged.
        if (user)
            user->setShownByAddress(claim.byAddress);
    }
    mPresence.ChangeNickName(r.f2, r.f3);
    if (user) {
        mNickNames.renamed(user);
        // A card still waiting names him as the tree now does.
        mCtx.Greetings->renamed(user->userKey(), treeName(r.f2));
    }
    if (!claim.keepsListedName()) {
        mRemembered.sync(mCtx.lvwLastUsers);
        mPresence.RefreshUserEntry(r.f2, 2, r.f3);
        mRemembered.noteEntry(mCtx.lvwLastUsers, (userName + QLatin1Char('@') + hostName));
    }
    ModPlugin::SendPluginMsg(mCtx, r);
}

void LanDispatcher::onGenderChange(const MessageRecord &r)
{
    UserPtr *user = mCtx.Users.find(r.f2);
    if (!user)
        return;
    (*user)->UserGender = r.f3;
    mPresence.RefreshUserEntry(r.f2, 1, r.f3);
    mCtx.gEvent->RaiseUsermodify(*user, clsEvent::GenderChanged);
    ModPlugin::SendPluginMsg(mCtx, r);
}

void LanDispatcher::onMessageOpened(const MessageRecord &r)
{
    if (!mCtx.UserOpt->AllowIncomingMsg(r.f3 + QLatin1Char('@') + r.f4, r.f5))
        return;
    if (!option(GenOpt::AcknowledgeSealed))
        return;
    notice(r.f2, QStringLiteral("MOP"),
           QStringLiteral("Message opened by user '") +
               ProperCase(UserDirectory::GetUserDisplayName(mCtx, r.f2)) + QStringLiteral("' at ") +
               r.f1 + QStringLiteral(" sent by '") +
               ProperCase(UserDirectory::GetUserDisplayName(mCtx, mCtx.CurrentUser->HostIp)) +
               QLatin1Char('\''));
}

void LanDispatcher::onBlink(const MessageRecord &r, const QString &source)
{
    // Blinking the tray is for users this copy knows and accepts.
    const UserPtr sender = mCtx.Users.value(source);
    if (!sender || !mCtx.UserOpt->AllowIncomingMsg(sender->userKey(), sender->GroupName))
        return;
    if (is(r.f1, "on"))
        mCtx.mainWindow().SetTrayBlink(true);
    else if (is(r.f1, "off"))
        mCtx.mainWindow().SetTrayBlink(false);
}
