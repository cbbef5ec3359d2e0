/*
 * Builds a conversation box one message at a time through its selection setters. A message is
 * composed in a scratch box and copied as RTF to the conversation's end with an indent. Its long
 * words then get zero-width break marks so the box can wrap them. TrimOldest cuts whole paragraphs
 * from the start once the box outgrows a bound. Most helpers move the conversation's caret to the
 * end, so that later setters apply where the next text goes.
 */
#include "chat/ConversationText.h"

#include "chat/ScrollBarReserve.h"
#include "platform/richtext/RichTextBox.h"

#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace ConversationText {

// Resets every attribute the other helpers change, so nothing carries over from the previous
// message.
void PlainFormat(RichTextBox &box, double points)
{
    box.setSelColor(Qt::black);
    box.setSelFontName(QStringLiteral("Tahoma"));
    box.setSelFontSize(points);
    box.setSelUnderline(false);
    box.setSelBold(false);
    box.setSelItalic(false);
    box.setSelStrikeThru(false);
}

void CaretToEnd(RichTextBox &box)
{
    QTextCursor c = box.textCursor();
    c.movePosition(QTextCursor::End);
    box.setTextCursor(c);
}

void SelectAll(RichTextBox &box)
{
    QTextCursor c = box.textCursor();
    c.select(QTextCursor::Document);
    box.setTextCursor(c);
}

void NewLine(RichTextBox &box)
{
    CaretToEnd(box);
    box.setSelText(QStringLiteral("\r\n"));
    CaretToEnd(box);
}

void CopyFormat(const RichTextBox &from, RichTextBox &to)
{
    to.setSelColor(from.SelColor());
    to.setSelFontName(from.SelFontName());
    to.setSelUnderline(from.SelUnderline());
    to.setSelFontSize(from.SelFontSize());
    to.setSelBold(from.SelBold());
    to.setSelItalic(from.SelItalic());
    to.setSelStrikeThru(from.SelStrikeThru());
}

void InsertHeader(RichTextBox &scratch, RichTextBox &conversation, const QString &text,
                  const QColor &colour, double points)
{
    // The header is typed plain, then selected whole and made bold in its colour before being
    // copied as RTF; bold and colour are reset afterwards so the text that follows is plain.
    scratch.clear();
    PlainFormat(scratch, points);
    scratch.setSelText(text);
    SelectAll(scratch);
    scratch.setSelBold(true);
    scratch.setSelColor(colour);
    CaretToEnd(conversation);
    // A header starts at the margin; message bodies are indented.
    conversation.setSelIndent(0);
    conversation.setSelRTF(scratch.SelRTF());
    conversation.setSelColor(Qt::black);
    conversation.setSelBold(false);
    NewLine(conversation);
}

void AppendIndented(RichTextBox &scratch, RichTextBox &conversation, int indentTwips)
{
    InsertIndented(scratch, conversation, indentTwips);
    conversation.ensureCursorVisible();
}

void InsertIndented(RichTextBox &scratch, RichTextBox &conversation, int indentTwips)
{
    // The indent is set on the scratch text so that the copied RTF carries it; it is reset at the
    // end so the scratch box starts the next message unindented.
    SelectAll(scratch);
    scratch.setSelIndent(indentTwips);
    {
        const ScrollBarReserve reserve(conversation, scratch.document()->characterCount(),
                                       scratch.document()->blockCount());
        // One edit: the conversation lays the message out once, not after
        // every step, which for a long message is what the user waits for.
        QTextCursor edit(conversation.document());
        edit.beginEditBlock();
        CaretToEnd(conversation);
        conversation.setSelIndent(indentTwips);
        // from and the caret position after setSelRTF bound the inserted message, the only range
        // BreakLongWords scans.
        const int from = conversation.textCursor().position();
        conversation.setSelRTF(scratch.SelRTF());
        BreakLongWords(*conversation.document(), from, conversation.textCursor().position());
        NewLine(conversation);
        conversation.setSelIndent(0);
        edit.endEditBlock();
    }
    scratch.setSelIndent(0);
}

namespace {

// Words under 64 characters stay as they are; longer ones get a mark every 16, so a 70-letter word
// gets marks after letters 16, 32, 48 and 64.
constexpr int kLongWord = 64;
constexpr int kEvery = 16;
// A zero-width space takes no room but lets a line wrap there; it also ends a word here, so text
// that was already broken is not broken again.
constexpr QChar kBreak(0x200B);

// text with a break mark after every kEvery letters of each word of at least
// kLongWord letters; text itself when it holds no such word.
QString withBreaks(const QString &text)
{
    if (text.size() < kLongWord)
        return text;
    QString out;
    bool changed = false;
    qsizetype start = 0;
    // i runs one past the end so the last word closes like any other; end includes the separator
    // at i, which is copied with the word.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool wordGoesOn = i < text.size() && !text[i].isSpace() && text[i] != kBreak &&
                                text[i] != QChar::ObjectReplacementCharacter;
        if (wordGoesOn)
            continue;
        const qsizetype end = qMin(i + 1, text.size());
        if (i - start < kLongWord) {
            if (changed)
                out.append(QStringView(text).mid(start, end - start));
            start = i + 1;
            continue;
        }
        // out is only built from the first long word on; the text before that word is copied in
        // one piece.
        if (!changed)
            out = text.left(start);
        changed = true;
        qsizetype piece = 0;
        for (qsizetype k = start; k < end; ++k) {
            // Never inside a surrogate pair or before a combining mark.
            if (k < i && ++piece > kEvery && !text[k].isLowSurrogate() && !text[k].isMark()) {
                out.append(kBreak);
                piece = 1;
            }
            out.append(text[k]);
        }
        start = i + 1;
    }
    return changed ? out : text;
}

} // namespace

void BreakLongWords(QTextDocument &doc, int from, int to)
{
    struct Edit
    {
        int position;
        int length;
        QString text;
        QTextCharFormat format;
    };
    QList<Edit> edits;
    // Only blocks that overlap [from, to) are searched, and a block no longer than kLongWord
    // cannot hold a long fragment.
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        if (b.length() <= kLongWord)
            continue;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Each fragment is handled alone so its replacement keeps its format; a word split
            // across fragments shorter than kLongWord is left unbroken.
            if (fragment.length() < kLongWord || fragment.charFormat().isImageFormat())
                continue;
            const QString text = fragment.text();
            QString broken = withBreaks(text);
            // Each mark lengthens the text, so a different size means the fragment changed.
            if (broken.size() != text.size())
                edits.append({fragment.position(), fragment.length(), std::move(broken),
                              fragment.charFormat()});
        }
    }
    // One replacement a piece of text, from the back, so that the positions
    // still to come stay where they were.
    QTextCursor c(&doc);
    for (auto it = edits.crbegin(); it != edits.crend(); ++it) {
        c.setPosition(it->position);
        c.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        c.insertText(it->text, it->format);
    }
}

QString TrimOldest(RichTextBox &conversation, int most, int keep, bool wantRichText)
{
    QTextDocument &doc = *conversation.document();
    // characterCount includes the final paragraph separator, hence the -1.
    const int length = doc.characterCount() - 1;
    if (length <= most)
        return {};
    // The first paragraph that starts late enough for at most keep to remain.
    QTextBlock first = doc.findBlock(length - keep);
    if (first.position() < length - keep)
        first = first.next();
    // With no later paragraph, the last one stays whole even if it alone exceeds keep.
    if (!first.isValid())
        first = doc.lastBlock();
    QTextCursor oldest(&doc);
    // The cursor starts at 0, so the selection spans every paragraph before first.
    oldest.setPosition(first.position(), QTextCursor::KeepAnchor);
    QString richText;
    if (wantRichText) {
        // SelRTF reads the box's own selection, so the box's cursor must hold the range.
        conversation.setTextCursor(oldest);
        richText = conversation.SelRTF();
    }
    oldest.removeSelectedText();
    // The caret goes back to the end, where the next message is placed.
    CaretToEnd(conversation);
    return richText;
}

} // namespace ConversationText
