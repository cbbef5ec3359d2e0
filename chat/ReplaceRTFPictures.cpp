/*
 * Searches the document once for each emoticon code, in table order, and swaps every hit inside
 * the range for that code's picture. All the changes sit in one edit block, so they undo as one
 * step.
 */
#include "chat/ReplaceRTFPictures.h"

#include "platform/EmoticonTable.h"
#include "platform/richtext/RichTextPicture.h"

#include <QTextCursor>
#include <QTextDocument>

int ReplaceRTFPictures(QTextDocument &rtfReplace)
{
    return ReplaceRTFPictures(rtfReplace, 0);
}

int ReplaceRTFPictures(QTextDocument &rtfReplace, int from, int to)
{
    int count = 0;
    QTextCursor edit(&rtfReplace);
    // Follows the replacements before it: a picture is shorter than its code.
    QTextCursor end(&rtfReplace);
    end.movePosition(QTextCursor::End);
    if (to >= 0)
        end.setPosition(qBound(0, to, rtfReplace.characterCount() - 1));
    edit.beginEditBlock();
    for (int i = 0; i < EmoticonTable::Count; ++i) {
        const QString code = EmoticonTable::code(i);
        QImage picture;
        QTextCursor after(&rtfReplace);
        after.setPosition(qBound(0, from, rtfReplace.characterCount() - 1));
        for (;;) {
            QTextCursor hit = rtfReplace.find(code, after); // without regard to case
            if (hit.isNull() || hit.selectionEnd() > end.position())
                break;
            // A picture is loaded only at its code's first hit, so a code that is absent from the
            // text costs no image.
            if (picture.isNull())
                picture = EmoticonTable::picture(i);
            QTextCursor first(&rtfReplace);
            // A cursor's charFormat is that of the character before it, so one past the hit's
            // start reads the format of the code's first character.
            first.setPosition(hit.selectionStart() + 1);
            const QTextCharFormat format = first.charFormat();
            hit.removeSelectedText();
            RichTextPicture::insert(hit, picture, {}, code, format);
            after = hit;
            ++count;
        }
    }
    edit.endEditBlock();
    return count;
}
