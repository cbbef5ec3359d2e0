/*
 * Builds the card's text from one command line: split at the separator, checked for the marker and
 * kind, each peer field cleaned by PeerText.
 */
#include "Greetings/GreetingCommandLine.h"

#include <QStringList>

std::optional<QString> GreetingCommandLine::NoticeText(const QString &commandLine)
{
    if (commandLine.isEmpty())
        return std::nullopt;
    const QStringList fields = commandLine.split(Separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (fields.at(0) != Marker || fields.size() < 2)
        return std::nullopt;

    const QString &kind = fields.at(1);
    if (kind == QLatin1String("User")) {
        if (fields.size() < 4)
            return std::nullopt;
        // "Velmo<DE>User<DE>Ann<DE>signed in" gives "Ann\n signed in", and later fields are
        // ignored.
        return PeerText(fields.at(2)) + QLatin1String("\n ") + PeerText(fields.at(3));
    }
    if (kind == QLatin1String("Files")) {
        if (fields.size() < 3)
            return std::nullopt;
        return PeerText(fields.at(2)) + QLatin1String("\n received");
    }
    // An unknown kind still shows the card, only without words.
    return QString();
}

QString GreetingCommandLine::PeerText(const QString &field)
{
    QString text;
    text.reserve(field.size());
    for (const QChar c : field) {
        // Control characters, line breaks and tabs among them, are dropped, so the only line break
        // in the notice is the one added above.
        if (c.category() != QChar::Other_Control)
            text.append(c);
    }
    return text;
}
