#pragma once

#include <QColor>
#include <QString>

class QTextDocument;
class RichTextBox;

// The steps every conversation window composes its conversation with: a
// hidden scratch box builds each header and message, which then goes to the
// end of the conversation box.
namespace ConversationText {

// Black Tahoma of the given size, no style: the scratch box's starting format.
void PlainFormat(RichTextBox &box, double points);
void CaretToEnd(RichTextBox &box);
void SelectAll(RichTextBox &box);
// A paragraph break at the end, with the caret behind it.
void NewLine(RichTextBox &box);
// The typing format of from, as it shows for its selection, becomes to's.
void CopyFormat(const RichTextBox &from, RichTextBox &to);
// A bold header line in colour at the end of conversation, built in scratch.
void InsertHeader(RichTextBox &scratch, RichTextBox &conversation, const QString &text,
                  const QColor &colour, double points);
// The scratch box's whole content at the end of conversation as a paragraph
// indented by indentTwips, with a fresh unindented line behind it.
void AppendIndented(RichTextBox &scratch, RichTextBox &conversation, int indentTwips);
// The same without bringing the end into view, for a batch of messages that
// is brought into view once.
void InsertIndented(RichTextBox &scratch, RichTextBox &conversation, int indentTwips);
// Gives every word of at least 64 letters between from and to a zero-width
// space after every 16 letters: a place where a line may end. Qt otherwise
// measures the whole rest of such a word for every line it fills, and one
// unbroken word of 16,384 letters costs a tenth of a second in each window
// that shows it. The rich-text and plain-text writers leave the marks out.
void BreakLongWords(QTextDocument &doc, int from, int to);
// When the conversation holds more than most characters, removes its oldest
// whole paragraphs until at most keep remain and returns their rich text
// (empty when nothing was removed, or when wantRichText is false).
QString TrimOldest(RichTextBox &conversation, int most, int keep, bool wantRichText);

} // namespace ConversationText
