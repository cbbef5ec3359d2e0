#pragma once

#include "widgets/ChatFont.h"

#include <QStringList>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

// The two common dialogs of the chat tool bar. Tests hand the window one that
// answers at once.
class ChatDialogs
{
public:
    virtual ~ChatDialogs() = default;
    // The font (with its colour and effects) the user chose, starting from
    // current; nothing when he cancelled.
    virtual std::optional<ChatFont> chooseFont(const ChatFont &current, QWidget *parent);
    // The full paths of the files chosen to send; none when he cancelled.
    virtual QStringList chooseFiles(QWidget *parent);

    // The font dialog, not yet shown: chosen gets the font when the user
    // confirms it. The caller opens it and deletes it when it is done.
    static QDialog *fontDialog(const ChatFont &current, QWidget *parent,
                               std::function<void(const ChatFont &)> chosen);
};
