#pragma once

#include <QString>

class QWidget;

// What the core needs of the viewer of an offline message.
class OfflineChatWindow
{
public:
    virtual ~OfflineChatWindow() = default;
    virtual QWidget *widget() = 0;

    QString mUser;
    QString mHost;
    QString mMsgData;

    // Shows the collected message under the sender's name and logs it.
    virtual void SetChatMsg(const QString &StrDispName) = 0;
};
