#pragma once

#include <QString>
#include <Qt>

// The preset shortcuts of the conversation windows: "Ctrl+" with a letter or
// a function key, "Shift+" with a function key, a function key alone and
// "Alt+Bksp". The options dialog binds presets to the same texts.
namespace PresetKeys {

// The preset shortcut a key press names, or "" when it names none. Only the
// exact modifiers count; the nine letters the boxes edit with (S, C, Z, X, V,
// A, B, I, U) never name a preset.
QString KeyName(int key, Qt::KeyboardModifiers modifiers);

} // namespace PresetKeys
