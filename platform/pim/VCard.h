#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// A small reader and writer of vCard 3.0: lines folded at 75 octets and
// unfolded on reading, values escaped ("\\", "\;", "\,", "\n"), structured
// values split at ";" into components. Property names are kept
// as written (compare them with is()); parameter names in upper case; a group
// prefix ("item1.") is dropped.
namespace VCard {

struct Property
{
    QString name;
    QList<QPair<QString, QStringList>> parameters; // TYPE=WORK,VOICE: ("TYPE", {"WORK","VOICE"})
    QStringList components;                        // the value split at ";", unescaped
    // A list of values (CATEGORIES): the components are written joined by
    // "," instead of ";".
    bool list = false;
    QString raw = {}; // the value as read, escapes and all

    QString value() const { return components.value(0); }
    // The value read as a list: split at every unescaped "," or ";", unescaped.
    QStringList values() const;
    bool is(const QString &other) const { return name.compare(other, Qt::CaseInsensitive) == 0; }
    // The values of one parameter, upper case, e.g. the TYPE list.
    QStringList parameter(const QString &name) const;
};

using Card = QList<Property>;

// Every card of the text (UTF-8). Nothing when the text is too large or
// holds no well-formed card; a bad line inside a card is skipped.
std::optional<QList<Card>> Read(const QByteArray &text);
// One card, BEGIN, VERSION and END included, lines ending in CR LF.
QByteArray Write(const Card &card);

} // namespace VCard
