#pragma once

#include <QString>

// What a text dropped on the member tree asks for: the main window's user tree
// drags "U;" and a user's address, or "G;" and a department's name. Anything
// else (off-line users, text from elsewhere) asks for nothing.
struct GroupDrop
{
    enum class Kind { None, User, Group };
    Kind kind = Kind::None;
    QString key;

    // The longest department name a drop may carry.
    static constexpr int MaxGroupName = 64;

    static GroupDrop Parse(const QString &text);
};
