/*
 * Turns a key press into the text of a preset shortcut. A function key is named first: alone, or
 * after Ctrl or Shift. A Ctrl letter comes next, then Alt+Backspace.
 */
#include "chat/PresetKeys.h"

#include "core/ModCommon.h"

namespace PresetKeys {

QString KeyName(int key, Qt::KeyboardModifiers modifiers)
{
    // Every modifier but these three is dropped, so a keypad or meta flag on the event does not
    // change the name.
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const QString function = ModCommon::FunctionKeyName(key);
    if (!function.isEmpty()) {
        if (mods == Qt::ControlModifier)
            return QStringLiteral("Ctrl+") + function;
        if (mods == Qt::ShiftModifier)
            return QStringLiteral("Shift+") + function;
        // Alt with a function key belongs to the desktop (Alt+F4 closes).
        if (mods == Qt::AltModifier)
            return QString();
        return function;
    }
    if (mods == Qt::ControlModifier && key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Key_A to Key_Z are consecutive, so Ctrl with Key_C gives the letter 'C', which the list
        // below holds back.
        const QChar letter(u'A' + (key - Qt::Key_A));
        if (QStringLiteral("SCZXVABIU").contains(letter))
            return QString();
        return QStringLiteral("Ctrl+") + letter;
    }
    if (mods == Qt::AltModifier && key == Qt::Key_Backspace)
        return QStringLiteral("Alt+Bksp");
    return QString();
}

} // namespace PresetKeys
