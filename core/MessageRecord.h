#pragma once

#include <QString>

// One record of the LAN protocol: nine text fields, the first a three-letter
// command. On the wire every field is followed by the separator.
struct MessageRecord
{
    QString f0, f1, f2, f3, f4, f5, f6, f7, f8;

    QString &field(int i);
    const QString &field(int i) const;
};

// The character that ends every field (byte 0x81 on the wire).
inline const QChar kMessageSeparator{0x81};
inline constexpr int kMessageFields = 9;

// The wire text of a record. A separator inside a field would shift every later
// field, so it is removed from the fields first.
QString BuildMessage(const MessageRecord &record);

// Splits text at every separator into the record's fields; fields without a
// piece keep their value. An empty separator becomes the record separator (in
// the caller's variable too). Returns the text after the ninth separator.
QString ParseMessage(const QString &text, MessageRecord &record, QString &separator);
