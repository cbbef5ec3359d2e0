#pragma once

#include <QStringList>

class AppContext;

// The folders of the user's home that a copy writes to: the settings, the
// data files and the data folder (with its notes, queues and day logs).
namespace HomeFolders {

// "folder: why" for each of them that cannot be written (a home mounted
// read-only, a folder without rights); empty when all can. A folder not made
// yet is judged by the nearest one above it that exists.
QStringList Unwritable(const AppContext &ctx);

// Tells the user at once, on screen, when a folder cannot be written: all
// that changes in this run would otherwise be lost without a word. The first
// write that fails later is then not told again.
void TellUnwritable(AppContext &ctx);

// Removes the hidden half-written files that a crash during a write left in
// these folders; a write of another copy on the same home is left alone.
void RemoveLeftovers(AppContext &ctx);

// What an earlier exit kept beside a file another program held goes to the
// file writer (FileWriteQueue), ahead of this run's writes; a whole file
// whose lock is free is put in place at once, before it is read. What was
// kept but cannot be read or written is said.
void TakeUpUnwritten(AppContext &ctx);

} // namespace HomeFolders
