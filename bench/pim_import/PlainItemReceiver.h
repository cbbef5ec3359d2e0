#pragma once

#include <QByteArrayList>
#include <QString>

// The reference for received items: a plain program answers the add-in's
// side of the dialogue on one connection with blocking calls on a thread of
// its own, and stores each item before it answers "CSE" as the copy stores
// cards (platform/pim/StagedFiles): each record of the item (contacts travel
// joined by 0x81) into a file of its own under a hidden name, the lot made
// durable with one sync of the file system (a few files: each file's own),
// each renamed to its name, the folder synced. It only leaves out what makes
// a record a card. The files stay.
// Returns the ms from the connection to the last "CSE" the sender read, or
// -1 when the dialogue did not end whole. `sendFrom` is the sender's address,
// `at` the receiver's; the folder is made when missing.
double plainItemsRun(const char *sendFrom, const char *at, const QString &folder,
                     const QByteArrayList &items);
