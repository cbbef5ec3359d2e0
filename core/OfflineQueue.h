#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CodePage;

class AppContext;
class DataFolderListing;
class QTextCharFormat;

// The folder of each recipient in the data folder, where messages and file
// copies wait until he comes on line. Every path to such a folder is made
// here, so no name from the network or a file ever reaches outside it.
namespace OfflineQueue {

// The queued messages of one recipient, one rich-text document.
inline const QString kMessageFile = QStringLiteral("instant.mes");

// The folder USERNAME@HOSTNAME of the data folder, found without regard to
// case; "" when the name is not one safe folder name, or when the folder is
// missing and create is false (or it cannot be made).
QString QueueFolder(const AppContext &ctx, const QString &user, const QString &host, bool create);
// The same, looking the folder up in listing instead of reading the data folder.
QString QueueFolder(const AppContext &ctx, const QString &user, const QString &host,
                    DataFolderListing &listing);

struct TakenMessage
{
    QString path; // the private file that holds the text until it is sent
    QString text;
};

// Moves the queued messages out of the way of new ones and returns them; a
// message whose earlier delivery broke off comes first, on its own. Delete
// path once the text has gone out. Nothing when nothing waits or the file
// cannot be taken (or mayCommit, asked right before the queue is moved, says
// no). The queue's lock is the caller's.
// The file holds the bytes it is sent as, in the office's code page.
std::optional<TakenMessage> TakeForDelivery(const QString &folder, const CodePage &page,
                                            const std::function<bool()> &mayCommit = {});
// The same through the context's file writer, which also appends to the
// queue: in its turn after every message handed to it before, with the
// queue locked. taken hears, on the context's thread, what was taken.
void TakeThroughWriter(AppContext &ctx, const QString &folder,
                       std::function<void(const std::optional<TakenMessage> &)> taken);

// The queued name of a file copy "File@D@name" (split at the first "@D@",
// letters compared without regard to case); nothing for any other name.
std::optional<QString> SplitCopyName(const QString &fileName);

// The path of the queued copy of a file in folder, found without regard to
// case; "" when there is none.
QString FindCopy(const QString &folder, const QString &name);

// The name under which a copy of the file name waits: "File@D@" + name.
QString CopyName(const QString &name);

// The heading of a queued message: "Posted Date : Dec 13,2026 09:05:07 AM",
// the month in the system's language.
QString PostedHeading(const QDateTime &posted);

// Appends one message to the recipient's queue: the heading in bold blue
// Tahoma 9, then the text without its leading and trailing line breaks in the
// one format given. A text of line breaks only queues nothing and succeeds.
// False with a description in error when the queue cannot take it; the queue
// is then as it was.
bool WriteOfflineInstantMessage(const QString &folder, const QString &text,
                                const QTextCharFormat &format, const QDateTime &posted,
                                QString *error = nullptr);
// The same through the context's file writer, which appends it after the
// messages handed to it before, once no other program holds the queue: the
// caller never waits. failed hears, on the context's thread, why it could
// not be queued.
void QueueInstantMessage(AppContext &ctx, const QString &folder, const QString &text,
                         const QTextCharFormat &format, const QDateTime &posted,
                         std::function<void(const QString &error)> failed);

// What waits in the folder: the queued messages (also one whose delivery
// broke off, and those the file writer has not put in the queue yet) and the
// file copies.
bool MessagesWait(AppContext &ctx, const QString &folder);
bool CopiesWait(const QString &folder);

// The address the recipient was known at when what waits was queued for
// him: it goes to him unasked only there. "" when none was known.
QString QueuedAddress(const QString &folder);
// Notes that address; an empty address leaves the note as it is.
void SetQueuedAddress(const QString &folder, const QString &address);
// Notes where the recipient was last known as something is queued for him.
// fresh says nothing waited before: an older note is then replaced (or
// removed when no address is known); otherwise the note of what already
// waits stays.
void NoteQueuedAddress(const QString &folder, const QString &address, bool fresh);
// The address the user with this key is known at: what the offline-user list
// keeps, else his record while he is on line; "" when neither knows.
QString LastKnownAddress(const AppContext &ctx, const QString &key);
// Removes the note once nothing waits in the folder any more: no copy and no
// message.
void ForgetAddressWhenNoCopies(AppContext &ctx, const QString &folder);

// Copies each file into the folder under its queued name, replacing an older
// copy of that name. Returns the files that could not be copied (missing,
// unreadable, a folder, no room); the others are copied all the same.
QStringList CopyFilesToOffline(const QString &folder, const QStringList &files);

} // namespace OfflineQueue
