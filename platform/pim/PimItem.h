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
// number, Boolean or date and time). A mail holds its whole message instead.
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
    // A list of categories as other programs keep it: split at "," or ";"
    // (the list separators, which a category name never holds), trimmed,
    // blanks left out.
    static QStringList categories(const QString &text);

    // Sets one property; false, and nothing changed, when the value does not
    // convert. An appointment or journal entry keeps its times together:
    // a new start moves the end, a new end or duration (in minutes) changes
    // the other; an end before the start or a negative duration is refused.
    bool set(const QString &property, const QVariant &value);
};
