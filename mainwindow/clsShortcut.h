#pragma once

#include <QString>

// One chat hot key: Ctrl+Shift+ShortcutKey opens the conversation with the
// user Username on Hostname. All three are kept upper case.
struct clsShortcut
{
    QString Username;
    QString Hostname;
    QString ShortcutKey;

    // USERNAME@HOSTNAME, the key the user lists go by.
    QString userKey() const { return (Username + QLatin1Char('@') + Hostname).toUpper(); }
};
