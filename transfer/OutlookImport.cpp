#include "transfer/OutlookImport.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/UserDirectory.h"
#include "settings/frmUserOpt.h"
#include "transfer/records/MailReader.h"
#include "transfer/records/OutlookItemRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

// A mail is read whole into memory; the receive window refuses larger ones.
constexpr qint64 kMaxMail = 64 * 1024 * 1024;
const QString kRule(53, QLatin1Char('-'));
const QString kCrLf = QStringLiteral("\r\n");

// The row of the folder choice in the options, per kind.
int folderRow(PimItemKind kind)
{
    switch (kind) {
    case PimItemKind::Contact:
        return 0;
    case PimItemKind::Mail:
        return 1;
    case PimItemKind::Appointment:
        return 2;
    case PimItemKind::Journal:
        return 3;
    case PimItemKind::Note:
        return 4;
    case PimItemKind::Task:
        return 5;
    }
    return 0;
}

QString nameText(const QString &display, const QString &user, const QString &host)
{
    return display + QStringLiteral(" [") + user + QLatin1Char('@') + host + QLatin1Char(']');
}

} // namespace

OutlookImport::OutlookImport(AppContext &ctx)
    : OutlookImport(ctx, ctx.pim())
{}

OutlookImport::OutlookImport(AppContext &ctx, PimStore &store)
    : mCtx(ctx)
    , mStore(store)
{
    mCardWriter.setMaxThreadCount(1);
}

OutlookImport::~OutlookImport()
{
    mCardWriter.waitForDone();
}

std::optional<PimFolder> OutlookImport::folderFor(PimItemKind kind) const
{
    const QString entryId =
        mCtx.UserOpt ? UserOptForm(mCtx).txtOlFolders[size_t(folderRow(kind))].Tag : QString();
    std::optional<PimFolder> folder = ModCommon::GetOutlookFolder(mStore, entryId);
    if (!folder || folder->kind != kind)
        folder = mStore.defaultFolder(kind);
    return folder;
}

bool OutlookImport::importRecord(const QString &kindText, PimItemKind kind, const QString &record,
                                 bool moveAtEnd)
{
    if (record.isEmpty())
        return true; // nothing to store
    return importRecord(kindText, folderFor(kind), record, moveAtEnd);
}

bool OutlookImport::importRecord(const QString &kindText, const std::optional<PimFolder> &folder,
                                 const QString &record, bool moveAtEnd)
{
    if (!folder)
        return false;
    PimItem item = recordItem(mStore, kindText, *folder, record, mCtx.clock().now());
    return moveAtEnd ? mStore.move(item, *folder) : mStore.save(item);
}

PimItem OutlookImport::recordItem(PimStore &store, const QString &kindText, const PimFolder &folder,
                                  const QString &record, const QDateTime &now)
{
    PimItem item = store.add(folder);
    // A new appointment or journal entry has its own times, as Outlook
    // gives it: it starts now, an appointment for half an hour. A start the
    // record does not give, or gives in a form that does not read, leaves them.
    if (folder.kind == PimItemKind::Appointment || folder.kind == PimItemKind::Journal) {
        const double minutes = folder.kind == PimItemKind::Appointment ? 30.0 : 0.0;
        store.setProperty(item, QStringLiteral("Duration"), minutes);
        store.setProperty(item, QStringLiteral("Start"), now);
    }
    // A value that does not convert is lost alone; the others are still set.
    // A date or time that does not read (or would end an item before it
    // starts) is kept in the description as it was sent, so the user sees it.
    QStringList unread;
    const bool contact = folder.kind == PimItemKind::Contact;
    for (const OutlookItemRecord::Value &v : OutlookItemRecord::Read(kindText, record, now)) {
        // Most of a contact record's hundred fields are empty, and its card
        // leaves an empty value out as if it had never come: on a new item,
        // setting one is work for nothing.
        if (contact && v.value.typeId() == QMetaType::QString && v.value.toString().isEmpty())
            continue;
        if (store.setProperty(item, v.property, v.value) || contact)
            continue;
        if (PimItem::typeOf(folder.kind, v.property) == PimItem::Type::DateTime &&
            v.value.typeId() == QMetaType::QString && !v.value.toString().isEmpty())
            unread << v.property + QStringLiteral(" as sent: ") + v.value.toString();
    }
    if (!unread.isEmpty()) {
        const QString body = PimItem::textOf(item.properties.value(QStringLiteral("Body")));
        store.setProperty(item, QStringLiteral("Body"),
                          (body.isEmpty() ? QString() : body + QStringLiteral("\n\n")) +
                              unread.join(QLatin1Char('\n')));
    }
    return item;
}

bool OutlookImport::storeContacts(PimStore &store, const std::optional<PimFolder> &folder,
                                  const QString &text, const QDateTime &now)
{
    const QStringList records = OutlookItemRecord::SplitContacts(text);
    if (records.isEmpty())
        return true;
    if (!folder)
        return false;
    // Past the bound nothing more is stored, and the item counts as not
    // stored, so the caller keeps all of it as it came.
    const bool whole = records.size() <= OutlookItemRecord::kMaxContactsPerItem;
    const qsizetype count =
        std::min<qsizetype>(records.size(), OutlookItemRecord::kMaxContactsPerItem);
    // The records go into one batch, which the store makes durable at once;
    // the store's threads read them, each as it makes its card.
    const bool saved = store.saveEach(
        count, [&](qsizetype i) { return ImportContact(store, *folder, records[i], now); });
    return saved && whole;
}

bool OutlookImport::ImportContacts(const QString &text)
{
    // One folder for the whole transfer: looking it up walks the store.
    return storeContacts(mStore, folderFor(PimItemKind::Contact), text, mCtx.clock().now());
}

void OutlookImport::ImportContactsThen(const QByteArray &bytes, const CodePage &page,
                                       std::function<void(bool)> done)
{
    // The choice of folder and the clock belong to this thread; turning the
    // bytes into text, reading the records and writing the cards do not.
    const std::optional<PimFolder> folder = folderFor(PimItemKind::Contact);
    const QDateTime now = mCtx.clock().now();
    PimStore *store = &mStore;
    const CodePage *codePage = &page; // the code pages live as long as the program
    // The answer goes back through an object of the context, which outlives
    // this import and so every write it waits for.
    QObject *answer = &mCtx.lifetime();
    mCardWriter.start([bytes, codePage, folder, now, store, answer, done = std::move(done)] {
        const bool stored = storeContacts(*store, folder, codePage->toUnicode(bytes), now);
        QMetaObject::invokeMethod(
            answer, [done, stored] { done(stored); }, Qt::QueuedConnection);
    });
}

PimItem OutlookImport::ImportContact(PimStore &store, const PimFolder &folder,
                                     const QString &record, const QDateTime &now)
{
    return recordItem(store, QStringLiteral("Contact"), folder, record, now);
}

bool OutlookImport::ImportAppointment(const QString &text)
{
    return importRecord(QStringLiteral("Calendar"), PimItemKind::Appointment, text, false);
}

bool OutlookImport::SaveJournalDetails(const QString &text)
{
    return importRecord(QStringLiteral("Journal"), PimItemKind::Journal, text, false);
}

bool OutlookImport::ImportTask(const QString &text)
{
    return importRecord(QStringLiteral("Task"), PimItemKind::Task, text, false);
}

bool OutlookImport::ImportNote(const QString &text)
{
    return importRecord(QStringLiteral("Note"), PimItemKind::Note, text, true);
}

OutlookImport::Names OutlookImport::sender(const QString &address) const
{
    // An address nobody holds names nobody: no name of it stands in the note.
    if (!mCtx.Users.find(address))
        return {};
    return {UserDirectory::GetUserDisplayName(mCtx, address),
            UserDirectory::UserNameByHost(mCtx, address),
            UserDirectory::HostNameByHost(mCtx, address)};
}

OutlookImport::Names OutlookImport::local() const
{
    if (!mCtx.CurrentUser)
        return {};
    return {mCtx.CurrentUser->NickName(), mCtx.CurrentUser->Username(),
            mCtx.CurrentUser->Hostname()};
}

QString OutlookImport::receivedDate() const
{
    return QLocale::system().toString(mCtx.clock().now(), QLocale::ShortFormat);
}

QString OutlookImport::HtmlHeader(const QString &senderAddress) const
{
    const Names from = sender(senderAddress);
    const Names to = local();
    auto html = [](const QString &text) {
        return text.toHtmlEscaped();
    };
    return QStringLiteral("Velmora<table Style=\"Font-Face:Tahoma;Font-Size:12\"  "
                          "bgcolor=\"#e4e4e4\"  width=\"100%\" border=\"0\" cellspacing=\"1\" "
                          "cellpadding=\"0\"><tr><td>From:") +
           html(nameText(from.display, from.user, from.host)) + QStringLiteral("</td><td>To:") +
           html(nameText(to.display, to.user, to.host)) +
           QStringLiteral("</td></tr><tr><td>Received by Velmora:") + html(receivedDate()) +
           QStringLiteral("</td></tr></table><br>");
}

QString OutlookImport::TextHeader(const QString &senderAddress) const
{
    const Names from = sender(senderAddress);
    const Names to = local();
    return QStringLiteral("Velmora") + kCrLf + kRule + kCrLf + QStringLiteral("From:") +
           nameText(from.display, from.user, from.host) + QString(10, QLatin1Char(' ')) +
           QStringLiteral("To:") + nameText(to.display, to.user, to.host) + kCrLf +
           QStringLiteral("Received by Velmora:") + receivedDate() + kCrLf + kRule + kCrLf;
}

bool OutlookImport::ImportReceivedMail(const QString &path, const QString &senderAddress)
{
    QFile file(path);
    if (QFileInfo(path).size() > kMaxMail || !file.open(QIODevice::ReadOnly))
        return false;
    // Always a new message: the mail as it came, with the note in front.
    const std::optional<QByteArray> message = MailReader::WithHeader(
        file.readAll(), HtmlHeader(senderAddress), TextHeader(senderAddress));
    if (!message)
        return false;
    const std::optional<PimFolder> folder = folderFor(PimItemKind::Mail);
    if (!folder)
        return false;
    PimItem item = mStore.add(*folder);
    item.message = *message;
    // A mail lands in new/, which is the store's mark of an unread mail.
    return mStore.move(item, *folder);
}
