#pragma once

#include "core/ReceivedItemStore.h"
#include "platform/pim/PimFolder.h"
#include "platform/pim/PimItem.h"

#include <QDateTime>
#include <QString>
#include <QThreadPool>

#include <optional>

class AppContext;
class PimStore;

// Stores the items that arrive by item transfer in the user's PIM store:
// each record becomes one item of its kind in the folder chosen in the
// options (else the kind's standard folder), its values set in element order;
// a mail gets a note of who sent it in front of its body.
class OutlookImport : public ReceivedItemStore
{
public:
    explicit OutlookImport(AppContext &ctx);
    // Into another store than the context's.
    OutlookImport(AppContext &ctx, PimStore &store);
    // Waits for cards still being written.
    ~OutlookImport() override;

    bool ImportContacts(const QString &text) override;
    // The bytes are turned into text, the records read and their cards
    // written, durably as one batch, on a worker of this import, so the
    // window that received them waits neither for that work nor for the disk.
    void ImportContactsThen(const QByteArray &bytes, const CodePage &page,
                            std::function<void(bool)> done) override;
    bool ImportAppointment(const QString &text) override;
    bool SaveJournalDetails(const QString &text) override;
    bool ImportTask(const QString &text) override;
    bool ImportNote(const QString &text) override;
    bool ImportReceivedMail(const QString &path, const QString &senderAddress) override;

    // The note put in front of a mail's HTML or plain body: who sent it (by
    // the sender's address among the known users), who got it, and when.
    QString HtmlHeader(const QString &senderAddress) const;
    QString TextHeader(const QString &senderAddress) const;

private:
    struct Names
    {
        QString display, user, host;
    };
    Names sender(const QString &address) const;
    Names local() const;
    QString receivedDate() const;
    std::optional<PimFolder> folderFor(PimItemKind kind) const;
    // A new item of the folder with the record's values set.
    static PimItem recordItem(PimStore &store, const QString &kindText, const PimFolder &folder,
                              const QString &record, const QDateTime &now);
    // One contact record's card, for the batch that ImportContacts saves.
    static PimItem ImportContact(PimStore &store, const PimFolder &folder, const QString &record,
                                 const QDateTime &now);
    // Reads the contact records and saves them, on any thread; true when all are stored.
    static bool storeContacts(PimStore &store, const std::optional<PimFolder> &folder,
                              const QString &text, const QDateTime &now);
    bool importRecord(const QString &kindText, PimItemKind kind, const QString &record,
                      bool moveAtEnd);
    bool importRecord(const QString &kindText, const std::optional<PimFolder> &folder,
                      const QString &record, bool moveAtEnd);

    AppContext &mCtx;
    PimStore &mStore;
    // One writer, so cards of two transfers never race for the store.
    QThreadPool mCardWriter;
};
