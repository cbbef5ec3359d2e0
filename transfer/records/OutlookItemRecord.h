#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <span>

// The text form of one contact, appointment, journal entry, note or task as
// the add-in writes it: elements split at "|", element 0 unused, elements 1
// to N one property each in the fixed order of the kind's layout. Several
// contacts travel joined by the character 0x81.
namespace OutlookItemRecord {

// How an element's text becomes the property's value.
enum class Form {
    Text,           // handed over unchanged; the store converts it
    TextIfNotEmpty, // as Text; an empty element leaves the property alone
    Number,         // the number the text begins with, a double
    DateIfNotEmpty, // a date read with the regional settings; empty or no date: left alone
    BoolIfNotEmpty, // a Boolean read with the regional settings; empty or none: left alone
    FalseWhenEmpty, // empty: false; otherwise text
    NowWhenEmpty,   // empty: the current date and time; otherwise text
    NotRead,        // counted, never read
    AlwaysZero,     // not read; the property is set to 0 in its place
};

struct Element
{
    const char *property; // nullptr for an element no reader uses
    Form form;
};

inline const QChar kElementSeparator = QLatin1Char('|');
inline const QChar kContactSeparator = QChar(0x81);

// The layout of a kind text ("Contact", "Calendar", "Journal", "Note",
// "Task", case counts): element 1 first. Empty for any other kind.
std::span<const Element> Layout(const QString &kind);

struct Value
{
    QString property;
    QVariant value; // QString, double, bool or QDateTime
};

// The values of one record in element order, as the store is to be given
// them. An empty record gives nothing; missing elements give nothing.
QList<Value> Read(const QString &kind, const QString &record, const QDateTime &now);

// Contacts stored from one "Contact" item at most: a whole address book of
// 5,000 arrives in one item; what one sender may store in all is bounded by
// the receiver per connection and per hour.
inline constexpr int kMaxContactsPerItem = 5000;

// The non-empty contact records of a "Contact" text.
QStringList SplitContacts(const QString &text);
// How many there are in the text's bytes as they came (the separator is
// the byte 0x81 there), without turning them into text.
qsizetype CountContacts(QByteArrayView bytes);

// One record of the kind from property values (text, number, Boolean or
// date), in the forms Read takes back; properties the layout lacks are left out.
QString Write(const QString &kind, const QVariantMap &properties);
QString JoinContacts(const QStringList &records);

} // namespace OutlookItemRecord
