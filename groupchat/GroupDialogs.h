#pragma once

#include "widgets/ChatFont.h"

#include <QColor>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The common dialogs of the group window's tools. Each opens without blocking
// and calls its answer once when the user closes it: nothing (or no files)
// when he cancelled. Tests hand the window one that answers at once.
class GroupDialogs
{
public:
    virtual ~GroupDialogs() = default;
    virtual void openFont(const ChatFont &current, QWidget *parent,
                          std::function<void(std::optional<ChatFont>)> answer);
    virtual void openFiles(QWidget *parent, std::function<void(QStringList)> answer);
    virtual void openColor(const QColor &current, QWidget *parent,
                           std::function<void(std::optional<QColor>)> answer);
};
