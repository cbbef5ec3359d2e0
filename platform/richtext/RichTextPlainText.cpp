/*
 * Turns a range of a document into text in two ways. text() is the copied text: pictures become
 * their emoticon codes, line separators and paragraph ends become the given break, and object
 * characters and zero-width spaces are dropped. boxText() keeps one character per document
 * position, so that the positions a box counts line up with the text.
 */
#include "platform/richtext/RichTextPlainText.h"

#include "platform/richtext/RichTextPicture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace RichTextPlainText {

QString text(const QTextDocument &doc, int from, int to, QStringView paragraphBreak)
{
    QString out;
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The fragment clipped to [from, to); a fragment at 10..20 with from 15 and to 30
            // gives 15..20.
            const int start = qMax(fragment.position(), from);
            const int end = qMin(fragment.position() + fragment.length(), to);
            if (start >= end)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                const QString code = RichTextPicture::emoticonCode(format);
                // One code per picture position in range; a picture without a code adds nothing.
                for (int i = start; i < end; ++i)
                    out.append(code);
                continue;
            }
            const QString text = fragment.text();
            for (QChar c : QStringView(text).mid(start - fragment.position(), end - start)) {
                if (c == QChar::LineSeparator)
                    out.append(paragraphBreak);
                else if (c != QChar::ObjectReplacementCharacter && c != QChar(0x200B))
                    out.append(c); // a zero-width space only marks where a long word may break
            }
        }
        // A block's last position is its paragraph separator: a block at 0 of length 6 has it at
        // 5. The document's last block gets no break.
        const int separator = b.position() + b.length() - 1;
        if (separator >= from && separator < to && b.next().isValid())
            out.append(paragraphBreak);
    }
    return out;
}

QString boxText(const QTextDocument &doc, int from, int to)
{
    QString out;
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        // A picture reads here as one object character, so it keeps its single position.
        QString line = b.text();
        line.replace(QChar::LineSeparator, QLatin1Char('\v'));
        out.append(line);
        if (b.next().isValid())
            out.append(QLatin1String("\r\n"));
    }
    return out;
}

} // namespace RichTextPlainText
