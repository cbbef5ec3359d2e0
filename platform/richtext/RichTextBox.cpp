/*
 * A QTextEdit whose document is a RichTextDocument. It maps positions between Text(), where a
 * paragraph end takes two characters, and the document, where it takes one. RTF goes in through
 * RtfReader with limits from the document and comes out through RtfWriter. Clipboard data and
 * drops carry plain text only. The Sel... getters read selectionFormat, and the setters merge a
 * format holding only the changed property.
 */
#include "platform/richtext/RichTextBox.h"

#include "platform/Cp1252.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/RichTextPlainText.h"
#include "platform/richtext/RichTextProperty.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Text as the box keeps it: paragraphs split by "\n", line breaks as U+2028.
QString normalized(const QString &text)
{
    // CR LF is replaced first so it makes one paragraph break, not two: "a\r\nb\rc" becomes
    // "a\nb\nc".
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\v'), QChar::LineSeparator);
    return t;
}

bool isWordChar(QChar c)
{
    // Used by whole-word search: a hit touching a letter, digit or "_" on either side is rejected.
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent)
    : QTextEdit(parent)
    , mDocument(new RichTextDocument(this))
{
    // The default font is copied before the document is replaced, so the new document keeps the
    // widget's font.
    mDocument->setDefaultFont(document()->defaultFont());
    setDocument(mDocument);
    // Together with the mime-data overrides below, this keeps pasted and dropped content as plain
    // text.
    setAcceptRichText(false);
    // Lines break between words, but a word longer than the line breaks where
    // the line ends: one unbroken word of many thousand letters otherwise costs
    // seconds of layout and a line nobody can read.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

RtfLimits RichTextBox::readLimits() const
{
    // The limits point into the box's own document, so every read through this box counts against
    // the same picture and format budgets.
    RtfLimits limits;
    limits.documentPictures = &mDocument->pictureBudget();
    limits.documentFormats = &mDocument->formatMemory();
    return limits;
}

QString RichTextBox::Text() const
{
    return RichTextPlainText::boxText(*document(), 0, document()->characterCount());
}

void RichTextBox::setText(const QString &text)
{
    // The insertion format is taken before the whole document is selected, so the new text keeps
    // it.
    const QTextCharFormat format = currentCharFormat();
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    c.insertText(normalized(text), format);
    setTextCursor(c);
}

QString RichTextBox::TextRTF() const
{
    // characterCount() includes the document's final paragraph separator, which is left out here.
    // Latin-1 maps the writer's bytes one to one onto characters.
    return QString::fromLatin1(
        RtfWriter::write(*document(), 0, document()->characterCount() - 1, &mWritten));
}

void RichTextBox::setTextRTF(const QString &rtf)
{
    // The document is emptied, the RTF is inserted at its start, and the caret then returns to the
    // start.
    document()->clear();
    QTextCursor c(document());
    RtfReader::insert(c, Cp1252::fromUnicode(rtf), readLimits());
    c.movePosition(QTextCursor::Start);
    setTextCursor(c);
}

// Each paragraph before block k adds one extra character in Text(), so block k starts there at
// position + k. The search finds the last block starting at or before textPos. For example, with
// blocks "ab" and "cd", Text() is "ab\r\ncd": text position 4 gives block 1 and document position
// 3, and text position 3 (the LF) gives block 0, clamped to its separator at 2.
int RichTextBox::documentPosition(int textPos) const
{
    const QTextDocument *doc = document();
    // The last block whose text start lies at or before the position.
    int lo = 0;
    int hi = doc->blockCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        const QTextBlock b = doc->findBlockByNumber(mid);
        if (b.position() + mid <= textPos)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock b = doc->findBlockByNumber(lo);
    const int offset = qBound(0, textPos - (b.position() + lo), b.length() - 1);
    return b.position() + offset;
}

int RichTextBox::textPosition(int docPos) const
{
    const QTextBlock b = document()->findBlock(docPos);
    // An invalid block's number of -1 counts as 0.
    return docPos + qMax(0, b.blockNumber());
}

int RichTextBox::SelStart() const
{
    return textPosition(textCursor().selectionStart());
}

void RichTextBox::setSelStart(int start)
{
    QTextCursor c = textCursor();
    c.setPosition(documentPosition(qMax(0, start)));
    setTextCursor(c);
}

int RichTextBox::SelLength() const
{
    const QTextCursor c = textCursor();
    // Measured in Text(), so a paragraph end inside the selection counts two.
    return textPosition(c.selectionEnd()) - textPosition(c.selectionStart());
}

void RichTextBox::setSelLength(int length)
{
    QTextCursor c = textCursor();
    // The anchor moves to the selection start, and the old end is dropped. The length is added in
    // text positions and converted back; a negative length counts as 0.
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(documentPosition(textPosition(start) + qMax(0, length)), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString RichTextBox::SelText() const
{
    const QTextCursor c = textCursor();
    // CR LF ends paragraphs here; the clipboard copy below uses LF.
    return RichTextPlainText::text(*document(), c.selectionStart(), c.selectionEnd(), u"\r\n");
}

void RichTextBox::setSelText(const QString &text)
{
    QTextCursor c = textCursor();
    c.insertText(normalized(text));
    setTextCursor(c);
}

QString RichTextBox::SelRTF() const
{
    const QTextCursor c = textCursor();
    return QString::fromLatin1(
        RtfWriter::write(*document(), c.selectionStart(), c.selectionEnd(), &mWritten));
}

void RichTextBox::setSelRTF(const QString &rtf)
{
    QTextCursor c = textCursor();
    // The RTF replaces the selection, and the cursor ends up after the inserted content.
    RtfReader::insert(c, Cp1252::fromUnicode(rtf), readLimits());
    setTextCursor(c);
}

QTextCharFormat RichTextBox::selectionFormat() const
{
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return c.charFormat();
    QTextCursor first(document());
    // A cursor's format is that of the character before it, so start + 1 reads the first selected
    // character.
    first.setPosition(c.selectionStart() + 1);
    return first.charFormat();
}

void RichTextBox::mergeSelectionFormat(const QTextCharFormat &format)
{
    // Applies to the selection, or to the insertion format when nothing is selected.
    mergeCurrentCharFormat(format);
}

QColor RichTextBox::SelColor() const
{
    const QTextCharFormat f = selectionFormat();
    // No brush means no colour was set; it is reported as black.
    if (f.foreground().style() == Qt::NoBrush)
        return QColor(Qt::black); // automatic
    return f.foreground().color();
}

void RichTextBox::setSelColor(const QColor &color)
{
    QTextCharFormat f;
    f.setForeground(color);
    mergeSelectionFormat(f);
}

bool RichTextBox::SelBold() const
{
    // Every weight from DemiBold up counts as bold.
    return selectionFormat().fontWeight() >= QFont::DemiBold;
}

void RichTextBox::setSelBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelectionFormat(f);
}

bool RichTextBox::SelItalic() const
{
    return selectionFormat().fontItalic();
}

void RichTextBox::setSelItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeSelectionFormat(f);
}

bool RichTextBox::SelUnderline() const
{
    return selectionFormat().fontUnderline();
}

void RichTextBox::setSelUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeSelectionFormat(f);
}

bool RichTextBox::SelStrikeThru() const
{
    return selectionFormat().fontStrikeOut();
}

void RichTextBox::setSelStrikeThru(bool on)
{
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    mergeSelectionFormat(f);
}

QString RichTextBox::SelFontName() const
{
    const QTextCharFormat f = selectionFormat();
    const QStringList families = f.fontFamilies().toStringList();
    // With no family set, the document's default font is reported.
    return families.isEmpty() ? document()->defaultFont().family() : families.first();
}

void RichTextBox::setSelFontName(const QString &name)
{
    QTextCharFormat f;
    f.setFontFamilies({name});
    mergeSelectionFormat(f);
}

double RichTextBox::SelFontSize() const
{
    const double points = selectionFormat().fontPointSize();
    // A size of 0 means none was set, so the default font's size is reported.
    return points > 0 ? points : document()->defaultFont().pointSizeF();
}

void RichTextBox::setSelFontSize(double points)
{
    // Sizes of zero or below are ignored.
    if (points <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeSelectionFormat(f);
}

int RichTextBox::SelIndent() const
{
    // Reads the paragraph holding the cursor's position.
    return RichTextProperty::indentTwips(textCursor().blockFormat());
}

void RichTextBox::setSelIndent(int twips)
{
    QTextCursor c = textCursor();
    // The merge changes the document directly and reaches every paragraph the selection touches.
    c.mergeBlockFormat(RichTextProperty::indentFormat(twips));
}

int RichTextBox::Find(const QString &text, int start, int end, FindOptions options)
{
    // The search runs over Text(), so its positions match SelStart. An end that is negative or
    // past the text means the end of the text, and a negative start means 0.
    const QString all = Text();
    if (end < 0 || end > all.size())
        end = int(all.size());
    start = qMax(0, start);
    if (text.isEmpty() || start >= end)
        return -1;
    const Qt::CaseSensitivity cs =
        options.testFlag(FindMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Each step moves one character past the last hit, so overlapping hits are tried, and a hit
    // running past end stops the search. For example, whole-word "cat" in "concat cat" rejects the
    // hit at 3 and selects the one at 7.
    for (qsizetype at = all.indexOf(text, start, cs); at >= 0 && at + text.size() <= end;
         at = all.indexOf(text, at + 1, cs)) {
        if (options.testFlag(FindWholeWord)) {
            const qsizetype after = at + text.size();
            if ((at > 0 && isWordChar(all.at(at - 1))) ||
                (after < all.size() && isWordChar(all.at(after))))
                continue;
        }
        // The hit is a position in Text(), so it is selected through the conversions.
        setSelStart(int(at));
        setSelLength(int(text.size()));
        return int(at);
    }
    return -1;
}

QMimeData *RichTextBox::createMimeDataFromSelection() const
{
    const QTextCursor c = textCursor();
    auto *data = new QMimeData;
    // Copies carry plain text only, with LF between paragraphs.
    data->setText(
        RichTextPlainText::text(*document(), c.selectionStart(), c.selectionEnd(), u"\n"));
    return data;
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    // A paste or drop inserts only the text, in the insertion format.
    if (source->hasText())
        insertPlainText(source->text());
}

QVariant RichTextBox::loadResource(int, const QUrl &)
{
    return {}; // pictures live in the document; nothing is fetched from elsewhere
}
