#pragma once

#include "platform/CodePage.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Where the Outlook kinds that arrive over the item transfer are kept. The
// receive window hands every completed item here; until a store is set on the
// context, items are confirmed to the sender and dropped. Each call answers
// whether the item was stored; when it was not, the window keeps the item as
// it arrived.
class ReceivedItemStore
{
public:
    virtual ~ReceivedItemStore() = default;

    // One or more contact records.
    virtual bool ImportContacts(const QString &text)
    {
        (void)text;
        return false;
    }
    // The same from the item's bytes as they came (in the office's code
    // page), with the answer handed to done on the caller's thread once the
    // records are stored; a store may read and write them elsewhere
    // meanwhile, so the caller goes on with its events. By default done is
    // called at once.
    virtual void ImportContactsThen(const QByteArray &bytes, const CodePage &page,
                                    std::function<void(bool)> done)
    {
        done(ImportContacts(page.toUnicode(bytes)));
    }
    virtual bool ImportAppointment(const QString &text)
    {
        (void)text;
        return false;
    }
    virtual bool SaveJournalDetails(const QString &text)
    {
        (void)text;
        return false;
    }
    virtual bool ImportTask(const QString &text)
    {
        (void)text;
        return false;
    }
    virtual bool ImportNote(const QString &text)
    {
        (void)text;
        return false;
    }
    // A saved mail, whole in the file at path (in the temporary mail folder;
    // the caller deletes it afterwards), from the peer at senderAddress.
    virtual bool ImportReceivedMail(const QString &path, const QString &senderAddress)
    {
        (void)path;
        (void)senderAddress;
        return false;
    }
};
