#pragma once

#include "platform/pim/PimFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// One item of the store while it is filled: its kind, the folder it goes
// to, and its properties by name, each held in its property's type (text,
// number, Boolean or date and time). A date property given as a day alone
// holds a QDate, so a day keeps its date also where the clock never shows
// it; given with a time, it holds the moment. A mail holds its whole message
// instead.
struct PimItem
{
    enum class Type { Text, Number, Boolean, DateTime };

    PimItemKind kind = PimItemKind::Contact;
    QString folderId;
    QString folderPath;
    QString path; // the item's file once it is saved
    QVariantMap properties;
    QByteArray message;

    // The type a property of the kind takes.
    static Type typeOf(PimItemKind kind, const QString &property);
    // The value converted to the property's type: a date from a date or a
    // text that reads as one, and so on; nothing when it does not convert.
    static std::optional<QVariant> convert(PimItemKind kind, const QString &property,
                                           const QVariant &value);
    // The value as text in the form convert() reads back.
    static QString textOf(const QVariant &value);
    // A date property's moment: a day alone is its first moment
    // (LocalTime::at); invalid for what is no date.
    static QDateTime momentOf(const QVariant &value);
    // A date property's day.
    static QDate dayOf(const QVariant &value);
    // True for a day alone: a QDate, or the first moment of its day.
    static bool isDay(const QVariant &value);
    // A list of categories as other programs keep it: split at "," or ";"
    // (the list separators, which a category name never holds), trimmed,
    // blanks left out.
    static QStringList categories(const QString &text);

    // Sets one property; false, and nothing changed, when the value does not
    // convert. An appointment or journal entry keeps its times together:
    // a new start moves the end, a new end or duration (in minutes) changes
    // the other; an end before the start or a negative duration is refused.
    // A day alone that lasts whole days ends on a day alone.
    bool set(const QString &property, const QVariant &value);
};
