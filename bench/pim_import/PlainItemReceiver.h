#pragma once

#include <QByteArrayList>
#include <QString>

// The reference for items that are each made durable before they are
// confirmed: a plain program answers the add-in's side of the dialogue on one
// connection with blocking calls on a thread of its own, and writes each item
// into a file of its own as a careful program does (a hidden name, its data
// synced, renamed, the folder synced) before it answers "CSE". The files stay.
// Returns the ms from the connection to the last "CSE" the sender read, or
// -1 when the dialogue did not end whole. `sendFrom` is the sender's address,
// `at` the receiver's; the folder is made when missing.
double plainItemsRun(const char *sendFrom, const char *at, const QString &folder,
                     const QByteArrayList &items);
