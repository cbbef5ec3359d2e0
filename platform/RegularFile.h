#pragma once

class QFile;
class QString;

// Opens a file the user picked for reading without ever waiting on it: a
// FIFO or a device opens at once (O_NONBLOCK) and is then refused, since it
// has no end to send or copy. What is checked is the opened file itself, so
// nothing can be put in its place between the look and the open.
namespace RegularFile {

enum class Opened {
    Yes,        // file is open for reading, unbuffered
    Missing,    // there is no such file, or it cannot be read
    NotRegular, // a FIFO, a device, a socket or a folder: nothing was opened
};

Opened OpenForReading(const QString &path, QFile &file);

} // namespace RegularFile
