#include "chat/ConversationText.h"

#include "chat/ScrollBarReserve.h"
#include "platform/richtext/RichTextBox.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace ConversationText {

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
    scratch.clear();
    PlainFormat(scratch, points);
    scratch.setSelText(text);
    SelectAll(scratch);
    scratch.setSelBold(true);
    scratch.setSelColor(colour);
    CaretToEnd(conversation);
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
        conversation.setSelRTF(scratch.SelRTF());
        NewLine(conversation);
        conversation.setSelIndent(0);
        edit.endEditBlock();
    }
    scratch.setSelIndent(0);
}

QString TrimOldest(RichTextBox &conversation, int most, int keep, bool wantRichText)
{
    QTextDocument &doc = *conversation.document();
    const int length = doc.characterCount() - 1;
    if (length <= most)
        return {};
    // The first paragraph that starts late enough for at most keep to remain.
    QTextBlock first = doc.findBlock(length - keep);
    if (first.position() < length - keep)
        first = first.next();
    if (!first.isValid())
        first = doc.lastBlock();
    QTextCursor oldest(&doc);
    oldest.setPosition(first.position(), QTextCursor::KeepAnchor);
    QString richText;
    if (wantRichText) {
        conversation.setTextCursor(oldest);
        richText = conversation.SelRTF();
    }
    oldest.removeSelectedText();
    CaretToEnd(conversation);
    return richText;
}

} // namespace ConversationText
