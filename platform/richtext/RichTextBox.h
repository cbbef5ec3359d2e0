#pragma once

#include "platform/richtext/RtfWriter.h"

#include <QColor>
#include <QString>
#include <QTextEdit>

class RichTextDocument;
struct RtfLimits;

// The rich-text box of the conversation windows, over QTextEdit. Rich text comes in
// and goes out only as RTF through our reader and writer; the box never reads HTML
// and never loads anything from outside its document.
//
// Positions (SelStart, SelLength, Find) count in Text(): a paragraph ends with CR LF
// (two characters), a line break inside a paragraph is "\v" and a picture is one
// character. The Sel... format properties read the first selected character, or the
// insertion format when nothing is selected, and set the selection or the insertion
// format.
//
// The pictures that RTF brings in are bounded by the box's document (see
// RichTextDocument): past the bound a picture shows as a placeholder.
class RichTextBox : public QTextEdit
{
    Q_OBJECT

public:
    enum FindOption {
        FindWholeWord = 0x2,
        FindMatchCase = 0x4,
    };
    Q_DECLARE_FLAGS(FindOptions, FindOption)

    explicit RichTextBox(QWidget *parent = nullptr);

    QString Text() const;
    // Replaces the whole content by plain text in the current insertion format.
    void setText(const QString &text);
    QString TextRTF() const;
    void setTextRTF(const QString &rtf);

    int SelStart() const;
    // Puts the caret there; the selection becomes empty.
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);
    // The selection as a user copies it: pictures become their emoticon codes.
    QString SelText() const;
    // Replaces the selection (or inserts at the caret) by plain text in the insertion
    // format. CR LF, CR and LF start new paragraphs.
    void setSelText(const QString &text);
    QString SelRTF() const;
    // Replaces the selection by an RTF document; plain text goes in as text.
    void setSelRTF(const QString &rtf);

    QColor SelColor() const;
    void setSelColor(const QColor &color);
    bool SelBold() const;
    void setSelBold(bool on);
    bool SelItalic() const;
    void setSelItalic(bool on);
    bool SelUnderline() const;
    void setSelUnderline(bool on);
    bool SelStrikeThru() const;
    void setSelStrikeThru(bool on);
    QString SelFontName() const;
    void setSelFontName(const QString &name);
    double SelFontSize() const;
    void setSelFontSize(double points);
    // Left indent of the selected paragraphs in twips.
    int SelIndent() const;
    void setSelIndent(int twips);

    bool Locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }

    // Finds text in [start, end) of Text(); end -1 is the end of the text. A hit is
    // selected and its position returned; -1 when there is none.
    int Find(const QString &text, int start = 0, int end = -1, FindOptions options = {});

    // Conversions between positions of Text() and of the document.
    int documentPosition(int textPosition) const;
    int textPosition(int documentPosition) const;

protected:
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QVariant loadResource(int type, const QUrl &name) override;

private:
    RtfLimits readLimits() const;
    QTextCharFormat selectionFormat() const;
    void mergeSelectionFormat(const QTextCharFormat &format);

    RichTextDocument *mDocument;
    // The pictures and formats this box wrote before, ready to write again.
    mutable RtfWriter::Memory mWritten;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RichTextBox::FindOptions)
