#include "groupchat/GroupDrop.h"

#include <QHostAddress>

#include <algorithm>

GroupDrop GroupDrop::Parse(const QString &text)
{
    const qsizetype sep = text.indexOf(QLatin1Char(';'));
    if (sep < 0)
        return {};
    const QString tag = text.left(sep);
    const QString key = text.mid(sep + 1);
    if (tag == QLatin1String("U")) {
        // Only a dotted address of four numbers, written as the core writes it.
        const QHostAddress address(key);
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address.toString() == key)
            return {Kind::User, key};
        return {};
    }
    if (tag == QLatin1String("G")) {
        // Letters, digits and a few marks, starting with a letter or digit.
        const auto safe = [](QChar c) {
            return (c.unicode() < 128 && c.isLetterOrNumber()) ||
                   QStringLiteral(" _.&-").contains(c);
        };
        if (key.isEmpty() || key.size() > MaxGroupName || !key[0].isLetterOrNumber() ||
            !std::all_of(key.begin(), key.end(), safe))
            return {};
        return {Kind::Group, key};
    }
    return {};
}
