#include "chat/ConversationText.h"

#include "platform/richtext/RichTextBox.h"

#include <QTextCursor>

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
    SelectAll(scratch);
    scratch.setSelIndent(indentTwips);
    {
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
    conversation.ensureCursorVisible();
    scratch.setSelIndent(0);
}

} // namespace ConversationText
