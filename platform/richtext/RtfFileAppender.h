#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

class FileLock;
class QTextDocument;

// Adds the paragraphs of a document, or of several one after the other, to the
// end of an RTF document kept in a file, reading no more of the file than its
// font and colour tables and its last piece.
//
// When the file's tables already hold every font and colour of the new paragraphs,
// they go in place: first written and synced after the document's closing brace,
// where a reader never looks, then that brace is turned into a line break by a
// one-byte write. A crash leaves either the old document or the new one, with at most a piece
// after the end that the next append drops. When the tables grow, or the piece is
// larger than kMaxInPlaceBytes, the whole file is written anew through UserFile, its
// paragraphs copied through unread. So a piece left after the end is never larger
// than kMaxInPlaceBytes, and the end is found in the file's last few megabytes,
// whatever its size and whoever wrote it.
//
// Several documents are added together with one sync for each kMaxInPlaceBytes:
// a piece each, written one after the other after the closing brace, each
// piece's own closing brace turned in order once all of them are on the disk,
// so that a crash leaves the document with the first few of them whole (the
// next append finds the earliest piece not turned after the document's end),
// and the file reads byte for byte as if they had been added one by one.
class RtfFileAppender
{
public:
    static constexpr qint64 kMaxInPlaceBytes = 4 << 20;

    enum class Result {
        Appended,
        Busy,      // another program held the file's lock for all of lockWait
        Failed,    // the file cannot take the paragraphs (see error)
        Abandoned, // mayCommit said no; the document is as it was
    };
    struct Options
    {
        std::chrono::milliseconds lockWait{10000};
        // The file's lock, already held by the caller; else the append takes it.
        FileLock *lock = nullptr;
        // Asked once, right before the step that makes the paragraphs part of
        // the document, with all of them on the disk; false leaves the
        // document as it was.
        std::function<bool()> mayCommit;
        // Asked between the pieces of a long write: false gives it up, and
        // leaves the document as it was.
        std::function<bool()> keepGoing;
        // The step that makes them part of the document is itself synced
        // before the append returns (one more sync).
        bool syncCommit = false;
    };

    // Creates the file when missing. Returns false with a description in error when
    // the file cannot take the paragraphs safely (not RTF, no end, unreadable,
    // unwritable, held by another copy for ten seconds); the document in the
    // file is then as it was.
    static bool append(const QString &path, const QTextDocument &doc, QString *error = nullptr);
    static Result append(const QString &path, const QTextDocument &doc, const Options &options,
                         QString *error);
    // The paragraphs of the RTF document rtf.
    static Result appendRtf(const QString &path, const QByteArray &rtf, const Options &options,
                            QString *error);
    // The paragraphs of each RTF document, in order, added together.
    static Result appendRtf(const QString &path, const QList<QByteArray> &documents,
                            const Options &options, QString *error);
};
