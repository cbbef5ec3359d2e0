#pragma once

#include <QString>

class QWidget;

// What the core needs of a one-to-one chat window; the chat subsystem's window
// implements it.
class ChatWindow
{
public:
    virtual ~ChatWindow() = default;
    virtual QWidget *widget() = 0;

    QString mChatKey;
    QString mUserName;
    QString mUserip;
    QString mHostName;
    bool mbolConnect = false;
    bool mbolFilter = false;
    QString mMsgData;

    virtual void MakeOnline(bool lFlag, bool bolBlink = false) = 0;
    virtual bool isInputEnabled() const = 0;
    virtual void clearInput() = 0;
    virtual void focusInput() = 0;
    virtual void SetChatMsg() = 0;
    virtual void SetStatusMsg(int lFlag, const QString &DisplayName, const QString &Username,
                              const QString &Hostname, const QString &HostIp) = 0;
    virtual void showSeal() = 0;
    // "End" (exit) or "Logout" (the peer left); the window's close policy decides.
    virtual void closeWithTag(const QString &tag) = 0;
};
