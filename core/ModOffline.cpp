#include "core/ModOffline.h"

#include "core/SendWindow.h"

#include "core/AppContext.h"
#include "core/LastUsersBound.h"
#include "core/MainWindowLink.h"
#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/ModPlugin.h"
#include "core/ModSend.h"
#include "core/NoticeLimiter.h"
#include "core/OfflineQueue.h"
#include "core/RecordCheck.h"
#include "core/SendWindow.h"
#include "core/UserDirectory.h"
#include "core/WindowRegistry.h"
#include "platform/Cp1252Kept.h"
#include "platform/FileWriteQueue.h"
#include "platform/SafeName.h"
#include "platform/TextLines.h"

#include <QDir>
#include <QFile>

namespace ModOffline {

namespace {

const QString kMale = QStringLiteral("MALE");
const QString kFemale = QStringLiteral("FEMALE");
const QChar kTab = QLatin1Char('\t');
const QString kCrLf = QStringLiteral("\r\n");
// A leftover of a broken delivery and the message queued after it.
constexpr int kMostMessagesPerDelivery = 2;

// The list's file is named by the local user's key; a key that is not one
// safe file name gives no path, and the list is then neither read nor written.
QString lastUsersFile(const AppContext &ctx)
{
    const clsUser &me = *ctx.CurrentUser;
    return SafeName::childPath(me.DocumentsFolder,
                               me.Username() + QLatin1Char('@') + me.Hostname());
}

QString upperKey(const clsUser &user)
{
    return user.userKey().toUpper();
}

// AOF and ROF tell the add-in at once or never: nothing is kept for later.
void tellAddIn(AppContext &ctx, const MessageRecord &record)
{
    if (ctx.PluginConnected)
        ModPlugin::SendPluginMsg(ctx, record);
}

} // namespace

void LoadLastUsers(AppContext &ctx)
{
    const QString path = lastUsersFile(ctx);
    if (path.isEmpty())
        return;
    const QString text = ModCommon::ReadFileText(path);
    for (const QStringView line : TextLines::Split(text)) {
        if (line.isEmpty())
            continue;
        const QList<QStringView> fields = line.split(kTab);
        const QString key = fields.at(0).toString().toUpper();
        // A line without a key, or with a key already read, is left out; the
        // lines after it still count.
        if (key.isEmpty() || ctx.lvwLastUsers.contains(key))
            continue;
        LastUserEntry entry;
        entry.gender = kMale;
        if (fields.size() == 4) {
            if (!fields.at(1).isEmpty())
                entry.gender = RecordCheck::WithoutControls(fields.at(1)).toUpper();
            entry.displayName =
                RecordCheck::WithoutControls(fields.at(2).left(RecordCheck::kMaxTextLength))
                    .toUpper();
            entry.group = RecordCheck::WithoutControls(fields.at(3)).toUpper();
        }
        ctx.lvwLastUsers.add(key, entry);
    }
    LastUsersBound::LoadSaved(ctx, path);
    LastUsersBound::Trim(ctx);
}

void SaveLastUsers(AppContext &ctx)
{
    const QString path = lastUsersFile(ctx);
    if (path.isEmpty())
        return;
    QStringList lines;
    lines.reserve(ctx.lvwLastUsers.count());
    // No field may end its line or start another field, whatever it holds.
    using RecordCheck::WithoutControls;
    for (const auto &e : ctx.lvwLastUsers)
        lines << WithoutControls(e.key) + kTab + WithoutControls(e.value.gender) + kTab +
                     WithoutControls(e.value.displayName) + kTab + WithoutControls(e.value.group);
    // The list and the two files beside it go to the disk together. The list
    // itself is what matters; without the others its users would only count
    // as met, and the error of the list's own write is the one reported.
    QList<UserFile::Planned> files = LastUsersBound::SavedFiles(ctx, path);
    files.append({path, Cp1252Kept::fromUnicode(lines.join(kCrLf)), {}});
    // Another copy on the same home may hold them: the file writer's thread
    // writes them once they are free, and the exit keeps them if they are not.
    PromptService &prompt = ctx.prompt();
    ctx.fileWrites().replace(files, [&prompt](const QString &error) {
        prompt.notify(QStringLiteral("The list of offline users could not be saved: ") + error,
                      QStringLiteral("Velmora"), PromptService::Icon::Warning);
    });
}

namespace {

// trim drops what the bound no longer holds after one more entry.
template<typename TrimList>
void checkAutoOffline(AppContext &ctx, const QString &lhostip, TrimList trim)
{
    const UserPtr user = ctx.Users.value(lhostip);
    if (!user)
        return;
    QString key = user->userKey();
    const QDate today = ctx.clock().now().date();
    if (LastUserEntry *entry = GetOfflineUser(ctx, key)) {
        LastUsersBound::Seen(ctx, key, lhostip, today);
        // Only the address he is known at speaks for what the list keeps of him.
        if (entry->noted.address != lhostip)
            return;
        entry->gender = user->UserGender;
        entry->displayName = user->NickName();
        return;
    }
    if (!AddOfflineUser(ctx, lhostip))
        return;
    LastUsersBound::Seen(ctx, key, lhostip, today);
    MessageRecord aof;
    aof.f0 = QStringLiteral("AOF");
    aof.f1 = key;
    tellAddIn(ctx, aof);
    for (const QString &dropped : trim()) {
        MessageRecord rof;
        rof.f0 = QStringLiteral("ROF");
        rof.f1 = dropped.toUpper();
        tellAddIn(ctx, rof);
        ctx.mainWindow().RemoveOfflineUserNode(dropped);
    }
}

} // namespace

void CheckAutoOffline(AppContext &ctx, const QString &lhostip)
{
    checkAutoOffline(ctx, lhostip, [&ctx] { return LastUsersBound::Trim(ctx); });
}

void CheckAutoOffline(AppContext &ctx, const QString &lhostip, LastUsersBound::Ranking &ranking)
{
    checkAutoOffline(ctx, lhostip, [&ctx, &ranking] { return LastUsersBound::Trim(ctx, ranking); });
}

LastUserEntry *GetOfflineUser(AppContext &ctx, QString &lkey)
{
    lkey = lkey.toUpper();
    return ctx.lvwLastUsers.find(lkey);
}

LastUserEntry *AddOfflineUser(AppContext &ctx, const QString &lhostip)
{
    const UserPtr user = ctx.Users.value(lhostip);
    if (!user)
        return nullptr;
    const QString gender = user->UserGender.toUpper();
    LastUserEntry entry;
    entry.gender = gender == kMale || gender == kFemale ? gender : kMale;
    entry.displayName = user->NickName().isEmpty() ? user->Username() : user->NickName();
    entry.group = user->GroupName.isEmpty() ? QStringLiteral("OTHERS") : user->GroupName.toUpper();
    const QString key = upperKey(*user);
    if (!ctx.lvwLastUsers.add(key, entry))
        return nullptr;
    return ctx.lvwLastUsers.find(key);
}

bool OfflineUserExists(const AppContext &ctx, QString &lkey)
{
    lkey = lkey.toUpper();
    return ctx.lvwLastUsers.contains(lkey);
}

void RemoveOfflineUser(AppContext &ctx, QString &lkey)
{
    lkey = lkey.toUpper();
    ctx.lvwLastUsers.remove(lkey);
}

void mnuUsrSaveToOffline(AppContext &ctx, const QString &nodeKey)
{
    // Only an on-line user's node is keyed by an address.
    const UserPtr user = ctx.Users.value(nodeKey);
    if (!user)
        return;
    const QString key = upperKey(*user);
    LastUserEntry entry;
    entry.gender = user->UserGender;
    entry.displayName = user->NickName();
    entry.group = user->GroupName.toUpper();
    entry.saved = true;
    if (!ctx.lvwLastUsers.add(key, entry))
        return;
    LastUsersBound::Seen(ctx, key, user->HostIp, ctx.clock().now().date());
    MessageRecord aof;
    aof.f0 = QStringLiteral("AOF");
    aof.f1 = key;
    aof.f2 = entry.gender;
    aof.f3 = entry.displayName;
    tellAddIn(ctx, aof);
}

void mnuUsrRemFrmOffUsr(AppContext &ctx, const QString &nodeTag, const QString &nodeKey)
{
    QString key = nodeKey;
    if (nodeTag.compare(QLatin1String("U"), Qt::CaseInsensitive) == 0) {
        const UserPtr user = ctx.Users.value(nodeKey);
        key = user ? upperKey(*user) : QString();
    }
    if (key.isEmpty() || !ctx.lvwLastUsers.remove(key))
        return;
    MessageRecord rof;
    rof.f0 = QStringLiteral("ROF");
    rof.f1 = key.toUpper();
    tellAddIn(ctx, rof);
    // An on-line user keeps his node; only an offline user's node goes.
    if (nodeTag.compare(QLatin1String("O"), Qt::CaseInsensitive) == 0)
        ctx.mainWindow().RemoveOfflineUserNode(nodeKey);
    ctx.mainWindow().RemoveShortcut(key);
}

namespace {

// One message after another, each read through the file writer, so that a
// message queued a moment ago is in the queue that is read, and none is
// written into a queue that is on its way.
void deliverMessages(AppContext &ctx, const QString &lhostip, const QString &folder, int left)
{
    if (left == 0)
        return;
    OfflineQueue::TakeThroughWriter(
        ctx, folder,
        [&ctx, lhostip, folder, left](const std::optional<OfflineQueue::TakenMessage> &taken) {
            if (!taken) {
                OfflineQueue::ForgetAddressWhenNoCopies(ctx, folder);
                return;
            }
            // The text is gone from the queue only once the socket has taken
            // all of it; otherwise it waits for the user's next announcement.
            if (!taken->text.isEmpty() && !ModSend::SendOfflineMsg(ctx, taken->text, lhostip))
                return;
            if (!QFile::remove(taken->path))
                return;
            deliverMessages(ctx, lhostip, folder, left - 1);
        });
}

} // namespace

void SendQueuedOfflineMessage(AppContext &ctx, const QString &lhostip, const QString &folder)
{
    deliverMessages(ctx, lhostip, folder, kMostMessagesPerDelivery);
}

namespace {

// A user is heard from several times as he comes on line (his log-in, his
// answers, a refresh); a copy already on its way is not offered again.
bool alreadySending(AppContext &ctx, const QString &host, const QString &details)
{
    for (const QPointer<QWidget> &w : ctx.PopWindows.values()) {
        const auto *send = dynamic_cast<const SendWindow *>(w.data());
        if (send && send->mCaller == QLatin1String("Offline") && send->mHost == host &&
            send->mSendFileDetails == details)
            return true;
    }
    return false;
}

void offerQueuedFiles(AppContext &ctx, const MessageRecord &record, const QString &folder)
{
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const std::optional<QString> name = OfflineQueue::SplitCopyName(file);
        if (!name)
            continue;
        const QString details = QStringLiteral("File^") + *name + QLatin1Char('^') + folder;
        if (!alreadySending(ctx, record.f2, details))
            WindowRegistry::ShowSendWindow(ctx, record.f3, record.f2, details,
                                           QStringLiteral("Offline"));
    }
}

} // namespace

void SendQueuedOfflineFiles(AppContext &ctx, const MessageRecord &record)
{
    const QString folder = UserDirectory::GetContactFolder(ctx, record.f3, record.f2);
    if (!folder.isEmpty())
        offerQueuedFiles(ctx, record, folder);
}

namespace {

// A question whether what waits may go to another address stands for what
// waited when it was asked. Once that has gone to the user, or the user has
// been heard from again at the address noted for it, a late Yes must not make
// the other address his: what is queued for him after that would go there
// unasked. Each open question is marked by a child of the context, which
// those events remove.
const QString kOpenQuestion = QStringLiteral("queued items question");
const char *const kQuestionFolder = "folder";
const char *const kQuestionNoted = "noted";

QObject *markOpenQuestion(AppContext &ctx, const QString &folder, const QString &noted)
{
    auto *mark = new QObject(&ctx.lifetime());
    mark->setObjectName(kOpenQuestion);
    mark->setProperty(kQuestionFolder, folder);
    mark->setProperty(kQuestionNoted, noted);
    return mark;
}

// Closes the open questions about folder; with heardAt, only those whose
// noted address the user was heard from.
void settleOpenQuestions(AppContext &ctx, const QString &folder, const QString &heardAt = {})
{
    const QList<QObject *> marks =
        ctx.lifetime().findChildren<QObject *>(kOpenQuestion, Qt::FindDirectChildrenOnly);
    for (QObject *mark : marks) {
        if (mark->property(kQuestionFolder).toString() != folder)
            continue;
        if (heardAt.isEmpty() || mark->property(kQuestionNoted).toString() == heardAt)
            delete mark;
    }
}

void deliver(AppContext &ctx, const MessageRecord &record, const QString &folder)
{
    settleOpenQuestions(ctx, folder);
    SendQueuedOfflineMessage(ctx, record.f2, folder);
    offerQueuedFiles(ctx, record, folder);
}

QString whatWaits(bool messages, bool copies)
{
    if (messages && copies)
        return QStringLiteral("Messages and files are");
    return messages ? QStringLiteral("Messages are") : QStringLiteral("Files are");
}

// The question before what waits goes to an address other than the one the
// user is known at. It names the user as the lists show him, and both
// addresses.
QString deliveryQuestion(const AppContext &ctx, const MessageRecord &record, const QString &noted,
                         const QString &what)
{
    // Whoever announces himself from another address says what he likes of
    // his name and gender: the question names the user as this copy knew him
    // where he is known.
    const QString key = record.f3.toUpper() + QLatin1Char('@') + record.f1.toUpper();
    const LastUserEntry *listed = ctx.lvwLastUsers.find(key);
    const bool knownElsewhere =
        listed && !listed->noted.address.isEmpty() && listed->noted.address != record.f2;
    const UserPtr user = ctx.Users.value(record.f2);
    const QString gender = knownElsewhere ? listed->gender : user ? user->UserGender : QString();
    const bool female = gender.compare(QLatin1String("FEMALE"), Qt::CaseInsensitive) == 0;
    const QString he = female ? QStringLiteral("she") : QStringLiteral("he");
    const QString himself = female ? QStringLiteral("herself") : QStringLiteral("himself");
    QString name =
        knownElsewhere ? listed->displayName : UserDirectory::GetUserDisplayName(ctx, record.f2);
    if (name.isEmpty())
        name = key;
    if (noted.isEmpty())
        return QStringLiteral("%1 queued for %2. Velmora never knew where %3 was; %3 now "
                              "announces %4 from %5. Send them to %5?")
            .arg(what, name, he, himself, record.f2);
    return QStringLiteral("%1 queued for %2, who is known at %3 and now announces %4 from %5. "
                          "Send them to %5?")
        .arg(what, name, noted, himself, record.f2);
}

} // namespace

void DeliverQueued(AppContext &ctx, const MessageRecord &record, const QString &folder)
{
    // Heard from where the open questions knew him, the user is back there.
    settleOpenQuestions(ctx, folder, record.f2);
    const bool messages = OfflineQueue::MessagesWait(ctx, folder);
    const bool copies = OfflineQueue::CopiesWait(folder);
    if (!messages && !copies)
        return;
    // Anybody can announce himself under a user's names: what waits goes
    // unasked only to the address the user was known at when it was queued.
    const QString noted = OfflineQueue::QueuedAddress(folder);
    if (noted == record.f2) {
        deliver(ctx, record, folder);
        return;
    }
    if (!ctx.PeerNotices->allow(record.f2, QStringLiteral("queued items")))
        return;
    const QString key = record.f3.toUpper() + QLatin1Char('@') + record.f1.toUpper();
    const QString address = record.f2;
    const QString question = deliveryQuestion(ctx, record, noted, whatWaits(messages, copies));
    const QPointer<QObject> open = markOpenQuestion(ctx, folder, noted);
    ctx.prompt().askLater(question, QStringLiteral("Velmora"), PromptService::Buttons::YesNo,
                          PromptService::Icon::Question,
                          [&ctx, open, record, folder, key, address](PromptService::Answer answer) {
                              // Gone with the program, or settled meanwhile.
                              if (!open)
                                  return;
                              delete open.data();
                              if (answer != PromptService::Answer::Yes)
                                  return;
                              // Still him, still there: otherwise what waits keeps waiting.
                              const UserPtr user = ctx.Users.value(address);
                              if (!user || !user->Active ||
                                  user->Username().compare(record.f3, Qt::CaseInsensitive) != 0)
                                  return;
                              // The user vouched for the address: he is known there now.
                              LastUsersBound::Trust(ctx, key, address, ctx.clock().now().date());
                              OfflineQueue::SetQueuedAddress(folder, address);
                              deliver(ctx, record, folder);
                          });
}

} // namespace ModOffline
