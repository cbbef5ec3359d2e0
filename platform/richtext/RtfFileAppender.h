#pragma once

#include <QString>

class QTextDocument;

// Adds the paragraphs of a document to the end of an RTF document kept in a file,
// reading no more of the file than its font and colour tables and its last piece.
//
// When the file's tables already hold every font and colour of the new paragraphs,
// they go in place: first written and synced after the document's closing brace,
// where a reader never looks, then that brace is turned into a line break by a
// one-byte write. A crash leaves either the old document or the new one, with at most a piece
// after the end that the next append drops. When the tables grow, the whole file is
// written anew through UserFile, its paragraphs copied through unread.
class RtfFileAppender
{
public:
    // Creates the file when missing. Returns false with a description in error when
    // the file cannot take the paragraphs safely (not RTF, no end, unreadable,
    // unwritable); the document in the file is then as it was.
    static bool append(const QString &path, const QTextDocument &doc, QString *error = nullptr);
};
