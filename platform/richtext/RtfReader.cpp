/*
 * Puts a byte input into a text document at a cursor: as RTF when its start says so, and as plain
 * text otherwise. The input is cut to the limit first, and the insert runs inside one edit block
 * so it undoes in one step.
 */
#include "platform/richtext/RtfReader.h"

#include "platform/Cp1252.h"
#include "platform/richtext/RtfControlWords.h"
#include "platform/richtext/RtfParser.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

bool looksLikeRtf(QByteArrayView input)
{
    qsizetype i = 0;
    while (i < input.size() &&
           (input[i] == ' ' || input[i] == '\r' || input[i] == '\n' || input[i] == '\t'))
        ++i;
    // A document cut off within its first word is still a document.
    const QByteArrayView rest = input.sliced(i);
    // Leading blanks are passed over, and the rest must start with "{\rtf" or be a non-empty start
    // of it. So "{\r" still goes to the parser, while an empty input or "{x" goes in as plain
    // text.
    return rest.startsWith("{\\rtf") ||
           (!rest.isEmpty() && QByteArrayView("{\\rtf").startsWith(rest));
}

void insertPlainText(QTextCursor &cursor, QByteArrayView input)
{
    QString text = Cp1252::toUnicode(input);
    // CR LF and a lone CR both become LF before the filter, so each line break makes one paragraph
    // break. Other characters are kept only where isShownChar accepts them.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString shown;
    shown.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\n') || RtfControlWords::isShownChar(c))
            shown.append(c);
    }
    cursor.insertText(shown);
}

} // namespace

void RtfReader::insert(QTextCursor &cursor, QByteArrayView rtf, const RtfLimits &limits)
{
    insert(cursor, rtf, limits, {});
}

void RtfReader::insert(QTextCursor &cursor, QByteArrayView rtf, const RtfLimits &limits,
                       const Progress &progress)
{
    const QByteArrayView input = rtf.first(qMin(rtf.size(), limits.maxInputBytes));
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    if (looksLikeRtf(input)) {
        RtfParser parser(cursor, limits);
        parser.run(input, progress);
    } else {
        insertPlainText(cursor, input);
    }
    cursor.endEditBlock();
}

void RtfReader::read(QTextDocument &doc, QByteArrayView rtf, const RtfLimits &limits)
{
    // Undo is switched off only around the insert and is then restored to whatever it was before.
    doc.clear();
    // A document read whole has nothing to undo; keeping undo steps for every
    // inserted run costs more than the reading.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    QTextCursor cursor(&doc);
    insert(cursor, rtf, limits);
    doc.setUndoRedoEnabled(undo);
}
