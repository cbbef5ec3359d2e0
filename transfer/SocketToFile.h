#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Moves an item's bytes from a connected socket into its file inside the
// system, through a pipe: the bytes never pass through this program's memory,
// and the system copies them once where a read and a write copy them twice.
// Where the system refuses (a socket or a file system that cannot splice),
// usable() turns false and the caller reads the bytes itself.
class SocketToFile
{
public:
    enum class Status {
        Moved,
        // Nothing was taken from the socket: the caller reads it the usual way.
        Refused,
        // A write to the file failed (the disk is full).
        WriteFailed,
    };
    struct Moved
    {
        Status status = Status::Moved;
        // Bytes taken from the socket.
        qint64 taken = 0;
        // The last bytes of head and taken together, which did not go to the file.
        QByteArray tail;
    };

    SocketToFile() = default;
    ~SocketToFile();
    SocketToFile(const SocketToFile &) = delete;
    SocketToFile &operator=(const SocketToFile &) = delete;

    bool usable() const { return !mRefused; }
    // Takes up to most bytes that have arrived on socket, without waiting for
    // more. head and the bytes taken make one read: all of it but its last
    // keep bytes goes to file, in order, at the file's position; those come
    // back in tail.
    Moved move(int socket, int file, QByteArrayView head, qint64 most, qsizetype keep);
    // Gives the pipe back to the system.
    void close();

private:
    bool openPipe();
    // Writes the next bytes of the pipe through memory, for a file system
    // that takes no splice.
    bool copyThroughMemory(int file, qint64 bytes);
    bool readPipe(char *into, qint64 bytes);

    int mPipe[2] = {-1, -1};
    qint64 mCapacity = 0;
    bool mRefused = false;
};
