#pragma once

#include <QImage>
#include <QString>

class QTextDocument;

// Outbox's own emoticon table: 24 text codes in the order they are replaced,
// each with its name and a 19 x 19 picture.
namespace OutboxEmoticons {

constexpr int Count = 24;
constexpr int PictureSize = 19;

QString code(int index);
QString name(int index);
QImage picture(int index);

// Replaces every code in the document (letter case does not count) by its
// picture, row by row in table order. Returns the number replaced.
int InsertEmoticonPictures(QTextDocument &document);

} // namespace OutboxEmoticons
