#pragma once

#include <QString>

class QWidget;

// What the core needs of an item-sending window.
class SendWindow
{
public:
    virtual ~SendWindow() = default;
    virtual QWidget *widget() = 0;

    QString mHost;
    QString mUser;
    QString mCaller;
    QString mSendFileDetails;

    // Begins the sending side of the transfer.
    virtual void Start() = 0;
};
