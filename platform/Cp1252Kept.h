#pragma once

#include "platform/CodePage.h"
#include "platform/CodePageKept.h"

// Windows-1252 text that keeps every character (CodePageKept): notes and
// reminders, whose files stay Windows-1252 whatever the office's code page.
namespace Cp1252Kept {

inline QByteArray fromUnicode(QStringView text)
{
    return CodePageKept::fromUnicode(CodePage::windows1252(), text);
}

inline QString toUnicode(QByteArrayView bytes)
{
    return CodePageKept::toUnicode(CodePage::windows1252(), bytes);
}

} // namespace Cp1252Kept
