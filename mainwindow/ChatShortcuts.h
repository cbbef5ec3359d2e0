#pragma once

#include "mainwindow/clsShortcut.h"
#include "platform/KeyedCollection.h"

#include <QString>
#include <QStringList>

class AppContext;

// The chat hot keys of the local user, one record per letter in the order they
// were given, and their file in the data folder: one line per record,
// "USERNAME|HOSTNAME|LETTER", CR LF, Windows-1252.
//
// A record per letter, so at most as many as the letters the properties
// offer; a key press finds its letter with a look-up, and a user's record is
// found by a walk of those few.
class ChatShortcuts
{
public:
    // The data folder's file named after the local user; "" before start-up
    // has made the local user.
    static QString FileName(const AppContext &ctx);

    // Replaces the records with the file's. A missing or empty file gives
    // none; a line with fewer than three fields is skipped; the first line of
    // a letter wins.
    void Load(const QString &path);
    // Rewrites the whole file; false (the old file kept) when it cannot.
    bool Save(const QString &path) const;

    // The record of a letter (either case), or null.
    const clsShortcut *Find(const QString &letter) const;
    // The first record that opens this user (USERNAME@HOSTNAME, either case).
    const clsShortcut *FindByUser(const QString &userKey) const;
    // Adds a record under its letter; false when the letter is taken.
    bool Add(const clsShortcut &record);
    void Remove(const QString &letter);

    QStringList Letters() const { return mRecords.keys(); }
    qsizetype count() const { return mRecords.count(); }
    const KeyedCollection<clsShortcut> &records() const { return mRecords; }

private:
    KeyedCollection<clsShortcut> mRecords;
};
