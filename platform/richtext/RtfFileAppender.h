#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

class QTextDocument;

// Adds the paragraphs of a document to the end of an RTF document kept in a file,
// reading no more of the file than its font and colour tables and its last piece.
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
        // Asked once, right before the step that makes the paragraphs part of
        // the document; false leaves the document as it was.
        std::function<bool()> mayCommit;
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
};
