/*
 * Plain functions over the sections-of-keys map: a lookup, and the one place an Edit becomes a
 * change to the map.
 */
#include "platform/SettingsEdit.h"

namespace SettingsEdit {

bool IsStorableValue(const QString &value)
{
    return !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'));
}

std::optional<QString> Find(const Sections &sections, const QString &section, const QString &key)
{
    const Section *keys = sections.find(section);
    if (!keys)
        return std::nullopt;
    const QString *value = keys->find(key);
    if (!value)
        return std::nullopt;
    return *value;
}

void Apply(Sections &sections, const Edit &edit)
{
    if (edit.key.isEmpty()) {
        sections.remove(edit.section);
        return;
    }
    Section *keys = sections.find(edit.section);
    if (edit.change) {
        const QString *current = keys ? keys->find(edit.key) : nullptr;
        const QString value = edit.change(current ? *current : QString());
        // A change sees the current value, or an empty string when the key is missing, and its
        // result goes in as a plain value. A result holding a line break is dropped and nothing
        // changes. Example: current "a", appending "b", stores "ab".
        if (IsStorableValue(value))
            Apply(sections, Edit{edit.section, edit.key, value, {}, edit.seq});
        return;
    }
    if (!edit.value) {
        if (keys)
            keys->remove(edit.key);
        return;
    }
    if (!keys) {
        sections.add(edit.section, Section());
        keys = sections.find(edit.section);
    }
    keys->set(edit.key, *edit.value);
}

} // namespace SettingsEdit
