#pragma once

#include "platform/EmoticonTable.h"

#include <QImage>
#include <QString>

class QTextDocument;

// Outbox's emoticon table: the main program's, in the same order, with its own
// Crying code and picture and its own name for "tongue out".
namespace OutboxEmoticons {

constexpr int Count = EmoticonTable::Count;
constexpr int PictureSize = EmoticonTable::PictureSize;

QString code(int index);
QString name(int index);
QImage picture(int index);

// Replaces every code in the document (letter case does not count) by its
// picture, row by row in table order. Returns the number replaced.
int InsertEmoticonPictures(QTextDocument &document);

} // namespace OutboxEmoticons
