#pragma once

#include "platform/SettingsEdit.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

// The settings changes that could not reach the settings file while another
// program held it, kept beside it (a hidden ".NAME.kept") until a write of
// the file takes them in: each key's latest value (or its removal) once, and
// the sections removed, however many changes and exits they come from. Each
// exit adds its own on top of what is kept, under the kept file's own lock,
// so two desks that end under one held file keep both desks' changes; the
// first write of the settings file that gets both locks takes them in and
// removes the kept file. Never read or written through a symbolic link.
//
// Grows with the keys changed, not with the exits.
class SettingsKept
{
public:
    static QString PathFor(const QString &settingsFile);

    bool isEmpty() const { return mDropped.isEmpty() && mKeys.isEmpty(); }
    // edit, as it left sections (where a change made its value).
    void add(const SettingsEdit::Edit &edit, const SettingsEdit::Sections &after);
    // What newer holds goes over what this holds.
    void absorb(const SettingsKept &newer);
    void applyTo(SettingsEdit::Sections &sections) const;

    // What is kept beside settingsFile, read without its lock (it is only
    // ever replaced whole); nothing kept when there is no such file. Empty,
    // with why in error, when it cannot be read.
    static std::optional<SettingsKept> Read(const QString &settingsFile, QString *error);
    // Adds kept on top of what is kept beside settingsFile; "" or why not.
    static QString Keep(const QString &settingsFile, const SettingsKept &kept,
                        std::chrono::milliseconds wait);
    // Older builds kept one file of changes per exit, each holding every
    // earlier one's again. They are read an entry at a time, oldest first,
    // and go into the kept file; removed once they are in it.
    static SettingsKept TakeOlder(const QString &settingsFile);

private:
    static QString Merge(const QString &settingsFile, const SettingsKept &kept,
                         std::chrono::milliseconds wait, bool older);
    QByteArray serialize() const;
    static std::optional<SettingsKept> Parse(const QByteArray &bytes);
    void drop(const QString &section);

    QStringList mDropped;
    KeyedCollection<KeyedCollection<std::optional<QString>>> mKeys;
};
