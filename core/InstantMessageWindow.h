#pragma once

#include <QString>

class QWidget;

// What the core needs of an instant-message window.
class InstantMessageWindow
{
public:
    virtual ~InstantMessageWindow() = default;
    virtual QWidget *widget() = 0;

    QString mSelUser;

    // Opens the file dialog for sending a file a moment after the window shows.
    virtual void startFileTransfer() = 0;
    virtual void focusInput() = 0;
};
