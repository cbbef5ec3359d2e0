#pragma once

#include <QString>
#include <Qt>

// The name under which a preset message is bound to a key of a group window:
// "Ctrl+B", "Ctrl+F5", "Shift+F5", "Alt+Bksp" or "F5"; "" for a key that is no
// preset key and goes to the focused control.
namespace GroupPresetKey {

QString Name(int key, Qt::KeyboardModifiers modifiers);

} // namespace GroupPresetKey
