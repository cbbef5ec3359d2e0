#pragma once

#include <QByteArrayView>

#include <functional>

class QTextCursor;
class RtfFormatMemory;
class RtfPictureBudget;
class QTextDocument;

// Bounds of one read. The defaults are those for input from peers and files.
struct RtfLimits
{
    qsizetype maxInputBytes = 1024 * 1024; // the rest of a longer input is ignored
    int maxGroupDepth = 64;                // deeper groups are dropped with their content
    qsizetype maxPictureBytes = 256 * 1024;
    qint64 maxPicturePixels = 2048 * 2048;
    // All pictures of one read together; past it a picture shows as a placeholder.
    qint64 maxPicturePixelsPerRead = 2048 * 2048;
    // The budget of the document read into, shared by every read into it; past it a
    // picture shows as a placeholder too. None when null.
    RtfPictureBudget *documentPictures = nullptr;
    // The formats of the document read into, shared by every read into it. None
    // when null.
    RtfFormatMemory *documentFormats = nullptr;
};

// Reads RTF into a QTextDocument: text, character formats (font, size, colour, bold,
// italic, underline, strike-through), paragraphs with their left indent, and PNG
// and JPEG pictures. Everything else is dropped. A broken or cut-off document shows
// the text it has.
//
// A final \par of the document does not make an empty paragraph of its own, so a
// document inserted at the caret adds exactly the paragraphs it holds.
class RtfReader
{
public:
    // Inserts the document at the cursor, in place of its selection. Text that is not
    // RTF goes in as plain text.
    static void insert(QTextCursor &cursor, QByteArrayView rtf,
                       const RtfLimits &limits = RtfLimits());

    // Asked now and then during a long read (about every ProgressBytes of input),
    // with how far the input is read, between two of its tokens: the paragraphs
    // before the cursor's are then whole and may be taken out of the document.
    // False ends the read there.
    using Progress = std::function<bool(qsizetype bytesRead)>;
    static constexpr qsizetype ProgressBytes = 16 * 1024;
    static void insert(QTextCursor &cursor, QByteArrayView rtf, const RtfLimits &limits,
                       const Progress &progress);

    // Replaces the document's content.
    static void read(QTextDocument &doc, QByteArrayView rtf, const RtfLimits &limits = RtfLimits());
};
