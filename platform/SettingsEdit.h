#pragma once

#include "platform/KeyedCollection.h"

#include <QString>

#include <functional>
#include <optional>

// The settings as sections of keys, and one change to them: what the store,
// its writer and what it keeps at an exit share.
namespace SettingsEdit {

using Section = KeyedCollection<QString>;
using Sections = KeyedCollection<Section>;
// A value made from the one the file holds at the moment of writing.
using Change = std::function<QString(const QString &current)>;

struct Edit
{
    QString section;
    QString key;                  // empty: the whole section goes
    std::optional<QString> value; // none: the key goes
    Change change;                // set: the value is made from the current one
    quint64 seq = 0;              // the order the store was given them in
};

// A value a line of the file can hold.
bool IsStorableValue(const QString &value);
void Apply(Sections &sections, const Edit &edit);
std::optional<QString> Find(const Sections &sections, const QString &section, const QString &key);

} // namespace SettingsEdit
