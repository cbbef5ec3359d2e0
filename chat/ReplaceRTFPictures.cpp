#include "chat/ReplaceRTFPictures.h"

#include "chat/EmoticonTable.h"
#include "platform/richtext/RichTextPicture.h"

#include <QTextCursor>
#include <QTextDocument>

int ReplaceRTFPictures(QTextDocument &rtfReplace)
{
    int count = 0;
    QTextCursor edit(&rtfReplace);
    edit.beginEditBlock();
    for (int i = 0; i < EmoticonTable::Count; ++i) {
        const QString code = EmoticonTable::code(i);
        QImage picture;
        QTextCursor from(&rtfReplace);
        for (;;) {
            QTextCursor hit = rtfReplace.find(code, from); // without regard to case
            if (hit.isNull())
                break;
            if (picture.isNull())
                picture = EmoticonTable::picture(i);
            QTextCursor first(&rtfReplace);
            first.setPosition(hit.selectionStart() + 1);
            const QTextCharFormat format = first.charFormat();
            hit.removeSelectedText();
            RichTextPicture::insert(hit, picture, {}, code, format);
            from = hit;
            ++count;
        }
    }
    edit.endEditBlock();
    return count;
}
