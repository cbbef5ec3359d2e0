/*
 * Converts a nine-field record to wire text and back. BuildMessage writes each field followed by
 * the separator, and ParseMessage splits text at the separator, filling fields by index through
 * field(), which maps 0–8 onto f0–f8.
 */
#include "core/MessageRecord.h"

#include <QStringList>

QString &MessageRecord::field(int i)
{
    // The index must lie in 0..kMessageFields-1.
    QString *fields[] = {&f0, &f1, &f2, &f3, &f4, &f5, &f6, &f7, &f8};
    return *fields[i];
}

const QString &MessageRecord::field(int i) const
{
    return const_cast<MessageRecord *>(this)->field(i);
}

QString BuildMessage(const MessageRecord &record)
{
    QString out;
    for (int i = 0; i < kMessageFields; ++i) {
        QString value = record.field(i);
        value.remove(kMessageSeparator);
        out += value;
        out += kMessageSeparator;
    }
    return out;
}

QString ParseMessage(const QString &text, MessageRecord &record, QString &separator)
{
    if (separator.isEmpty())
        separator = QString(kMessageSeparator);
    const QStringList pieces = text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (int i = 0; i < kMessageFields && i < pieces.size(); ++i)
        record.field(i) = pieces.at(i);
    // Text from BuildMessage has nine separators, so it splits into ten pieces and piece 9 is
    // empty.
    return pieces.size() > kMessageFields ? pieces.at(kMessageFields) : QString();
}
