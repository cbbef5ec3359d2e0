/*
 * Turns a key and its held Ctrl, Shift and Alt into the name of the preset it triggers, using
 * ModCommon's function-key names. Only Ctrl may pair with a letter, Shift only with a function
 * key, and Alt only with Backspace.
 */
#include "groupchat/GroupPresetKey.h"

#include "core/ModCommon.h"

namespace GroupPresetKey {

QString Name(int key, Qt::KeyboardModifiers modifiers)
{
    // Other modifiers, such as Meta or the keypad flag, are masked off, so they never change the
    // name.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const QString function = ModCommon::FunctionKeyName(key);
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    if (held == Qt::ControlModifier) {
        if (!function.isEmpty())
            return QStringLiteral("Ctrl+") + function;
        if (letter)
            return QStringLiteral("Ctrl+") + QChar(key);
        return {};
    }
    if (held == Qt::ShiftModifier)
        return function.isEmpty() ? QString() : QStringLiteral("Shift+") + function;
    if (held == Qt::AltModifier)
        return key == Qt::Key_Backspace ? QStringLiteral("Alt+Bksp") : QString();
    // No modifier, or two or three of them.
    return function;
}

} // namespace GroupPresetKey
