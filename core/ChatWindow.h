#pragma once

#include <QString>
#include <QtGlobal>

class QTcpSocket;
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
    // Puts a sticky note's plain text into the input box, ready to send.
    virtual void AssignNotes(const QString &text) { (void)text; }
    // Empties the status line (the peer's typing notice).
    virtual void clearStatusLine() {}
    // Opens the window's own dialog for sending files, a moment after the
    // window has shown.
    virtual void DoFileTransfer() {}

    // Voice chat. The window's number, given when it is opened, is the handle
    // by which it holds the voice engine; numbers are never reused in a run.
    quint64 windowId() const { return mWindowId; }
    quint64 mWindowId = 0;
    // The peer's answer to this user's invitation: "1" connects, anything else is a refusal.
    virtual void VoiceChatStatus(const QString &lstatus) { (void)lstatus; }
    // Stops recording and playback and resets the voice buttons.
    virtual void StopVoice() {}
    // Sets tool-bar button index to "On" or "Off".
    virtual void SetImageStatus(int index, const QString &status)
    {
        (void)index;
        (void)status;
    }
    // Shows or hides tool-bar button index (8 hands-free, 9 push-to-talk).
    virtual void setChatToolVisible(int index, bool visible)
    {
        (void)index;
        (void)visible;
    }
    // Takes a voice connection the peer made to this copy; false (and the
    // caller closes it) when the window cannot take one now.
    virtual bool acceptVoiceSocket(QTcpSocket *socket)
    {
        (void)socket;
        return false;
    }
    // The window's voice connection, null when it has none.
    virtual QTcpSocket *voiceSocket() { return nullptr; }
    virtual void closeVoiceSocket() {}
};
