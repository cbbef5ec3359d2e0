#pragma once

#include <QString>

// The free-space floor of the disk: what peers can make this copy write
// unasked (a day log filled by strangers' chat, entries kept for a held log)
// stops short of it, so that the disk keeps room for the user's own work.
// One rule for every such writer.
namespace DiskRoom {

// The floor of a file system of total bytes: 5 % of it, at most 2 GiB.
qint64 Floor(qint64 total);

// Whether bytes more fit on the file system that holds path (or the nearest
// folder above it that exists) and leave its floor free. A file system whose
// room cannot be asked is taken to have it. why says what is short.
bool Allows(const QString &path, qint64 bytes, QString *why = nullptr);
// How many bytes more fit there above the floor; why says what is short
// when none do.
qint64 Above(const QString &path, QString *why = nullptr);

} // namespace DiskRoom
