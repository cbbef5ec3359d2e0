#pragma once

#include <QString>

// Where the Outlook kinds that arrive over the item transfer are kept. The
// receive window hands every completed item here; until a store is set on the
// context, items are confirmed to the sender and dropped.
class ReceivedItemStore
{
public:
    virtual ~ReceivedItemStore() = default;

    // One or more contact records.
    virtual void ImportContacts(const QString &text) { (void)text; }
    virtual void ImportAppointment(const QString &text) { (void)text; }
    virtual void SaveJournalDetails(const QString &text) { (void)text; }
    virtual void ImportTask(const QString &text) { (void)text; }
    virtual void ImportNote(const QString &text) { (void)text; }
    // A saved mail, whole in the file at path (in the temporary mail folder;
    // the caller deletes it afterwards), from the peer at senderAddress.
    virtual void ImportReceivedMail(const QString &path, const QString &senderAddress)
    {
        (void)path;
        (void)senderAddress;
    }
};
