#include "core/ChatMessageCap.h"

#include "platform/Cp1252.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QTextDocument>

namespace ChatMessageCap {

bool Cut(QString &richText)
{
    // Every character a read shows takes at least one character of the rich
    // text, so a short message needs no read to know it fits; most do.
    if (richText.size() <= kMaxCharacters)
        return false;
    // A document that is never shown is never laid out, so reading even a
    // long single word here costs little.
    QTextDocument doc;
    RtfReader::read(doc, Cp1252::fromUnicode(richText));
    if (doc.characterCount() - 1 <= kMaxCharacters)
        return false;
    richText = QString::fromLatin1(RtfWriter::write(doc, 0, kMaxCharacters));
    return true;
}

} // namespace ChatMessageCap
