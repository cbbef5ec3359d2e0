/*
 * Replays, in two private documents, what a conversation window does with a peer's message. The
 * window's thread only appends Left records. take moves the records into a closure. When the
 * closure runs with a folder, it feeds each message to a Gathering and cuts an entry whenever the
 * gathering box passes the backlog's character limit, then makes one entry of what is left. In a
 * Gathering, the scratch document holds one header or one body at a time and is cleared before
 * each. The box keeps adding until take empties it.
 */
#include "chat/UnshownMessages.h"

#include "chat/ChatComposer.h"
#include "chat/ChatLogFile.h"
#include "chat/ReplaceRTFPictures.h"
#include "platform/Cp1252.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/RichTextProperty.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QTextCursor>

namespace {

// The limits point into doc's own picture budget and format memory, so each insert into a document
// draws on that document's accounts.
RtfLimits limitsOf(RichTextDocument &doc)
{
    RtfLimits limits;
    limits.documentPictures = &doc.pictureBudget();
    limits.documentFormats = &doc.formatMemory();
    return limits;
}

// The two boxes ShowPeerMessage works with, as documents: every step is the
// box's step on its caret, through the same RTF in between.
class Gathering
{
public:
    explicit Gathering(const UnshownMessages::Layout &layout)
        : mHeaderPoints(layout.headerPoints)
    {
        mScratch.setDefaultFont(layout.scratchFont);
        // The scratch is cleared and refilled for every header and body, so there is nothing to
        // undo.
        mScratch.setUndoRedoEnabled(false);
        mBox.setDefaultFont(layout.boxFont);
    }

    void add(const ConversationBacklog::Message &message)
    {
        QTextCursor box(&mBox);
        box.movePosition(QTextCursor::End);
        // The header's paragraph goes back to no indent, whatever the body before it left.
        box.mergeBlockFormat(RichTextProperty::indentFormat(0));
        RtfReader::insert(box, header(message.header), limitsOf(mBox));
        newLine(box);

        mScratch.clear();
        QTextCursor scratch(&mScratch);
        // The reader is given the bytes that Cp1252::fromUnicode makes of the message's rich text.
        RtfReader::insert(scratch, Cp1252::fromUnicode(message.richText), limitsOf(mScratch));
        // Emoticon codes become pictures in the scratch before it is written, so the body's RTF
        // carries the pictures.
        ReplaceRTFPictures(mScratch);
        scratch.select(QTextCursor::Document);
        scratch.mergeBlockFormat(RichTextProperty::indentFormat(ChatComposer::kBodyIndent));
        // Writing up to characterCount() - 1 leaves out the document's closing paragraph mark.
        const QByteArray body =
            RtfWriter::write(mScratch, 0, mScratch.characterCount() - 1, &mScratchWritten);
        box.movePosition(QTextCursor::End);
        box.mergeBlockFormat(RichTextProperty::indentFormat(ChatComposer::kBodyIndent));
        RtfReader::insert(box, body, limitsOf(mBox));
        newLine(box);
        // The new paragraph after the body goes back to no indent, ready for the next header.
        box.mergeBlockFormat(RichTextProperty::indentFormat(0));
    }

    // This is checked after each whole message, so an entry ends at a message boundary and may end
    // somewhat past the limit.
    bool overflows() const { return mBox.characterCount() > ConversationBacklog::kMaxCharacters; }
    bool isEmpty() const { return mBox.isEmpty(); }

    // What the gathering box holds, as its TextRTF; the box is empty after.
    QByteArray take()
    {
        // Clearing after writing lets the messages that follow begin a fresh entry.
        const QByteArray rtf = RtfWriter::write(mBox, 0, mBox.characterCount() - 1, &mBoxWritten);
        mBox.clear();
        return rtf;
    }

private:
    // Always inserts at the document's end and leaves the caller's cursor there.
    static void newLine(QTextCursor &box)
    {
        box.movePosition(QTextCursor::End);
        box.insertText(QStringLiteral("\n"));
    }

    // The header as the scratch box writes it: plain black Tahoma, then all
    // of it bold in the peer's colour.
    QByteArray header(const QString &text)
    {
        // header clears the scratch for itself, and add clears it again before the body, so the
        // two never mix.
        mScratch.clear();
        QTextCharFormat plain;
        plain.setForeground(QColor(Qt::black));
        plain.setFontFamilies({QStringLiteral("Tahoma")});
        plain.setFontPointSize(mHeaderPoints);
        plain.setFontUnderline(false);
        plain.setFontWeight(QFont::Normal);
        plain.setFontItalic(false);
        plain.setFontStrikeOut(false);
        QTextCursor scratch(&mScratch);
        scratch.insertText(text, plain);
        scratch.select(QTextCursor::Document);
        QTextCharFormat shown;
        shown.setFontWeight(QFont::Bold);
        shown.setForeground(ChatComposer::PeerHeaderColour());
        // The merge keeps the family and size from plain and overrides only the weight and colour.
        scratch.mergeCharFormat(shown);
        return RtfWriter::write(mScratch, 0, mScratch.characterCount() - 1, &mScratchWritten);
    }

    const double mHeaderPoints;
    RichTextDocument mScratch;
    RichTextDocument mBox;
    RtfWriter::Memory mScratchWritten;
    RtfWriter::Memory mBoxWritten;
};

} // namespace

void UnshownMessages::add(ConversationBacklog::Message message, const QDateTime &when,
                          const QString &label)
{
    // Each message keeps the time and label of its own leaving. They date the entry if an overflow
    // cuts one right after it.
    mMessages.append({std::move(message), when, label});
}

UnshownMessages::Make UnshownMessages::take(const Layout &layout, const QDateTime &when,
                                            const QString &label)
{
    // std::exchange leaves mMessages empty at once, so isEmpty is true and later adds start a new
    // batch. The closure works only on its own copies.
    return [layout, messages = std::exchange(mMessages, {}), when, label](const QString &folder) {
        QList<UserFile::Planned> entries;
        // Each entry goes into the day file of its own date, so the entries of one batch can land
        // in different day files.
        const auto entry = [&](const QByteArray &rtf, const QDateTime &at, const QString &under) {
            entries.append({ChatLogFile::DayFile(folder, at.date()),
                            ChatLogFile::EntryRtf(under, rtf, at),
                            {}});
        };
        Gathering gathering(layout);
        for (const Left &left : messages) {
            gathering.add(left.message);
            // Example: the limit is passed at the third of five messages. The first entry holds
            // messages 1–3, dated at the third's leaving. The second holds 4–5, dated when.
            if (gathering.overflows())
                entry(gathering.take(), left.when, left.label);
        }
        // If the last message caused a cut, the box is empty and no empty entry is written.
        if (!gathering.isEmpty())
            entry(gathering.take(), when, label);
        return entries;
    };
}
