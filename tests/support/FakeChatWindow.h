/*
 * Stands in for a chat window in tests: each call the core makes is appended to calls as a short
 * line of text, in order, so a test can compare the list. Input is enabled or disabled by
 * MakeOnline. Message text handed over through mMsgData gathers in shownMessages. At most one
 * voice socket is held at a time, parented to the window.
 */
#pragma once

#include "core/ChatWindow.h"

#include <QPointer>
#include <QStringList>
#include <QTcpSocket>
#include <QWidget>

// A chat window that records what the core does with it.
class FakeChatWindow : public QWidget, public ChatWindow
{
public:
    QWidget *widget() override { return this; }
    void MakeOnline(bool lFlag, bool bolBlink = false) override
    {
        calls << QStringLiteral("MakeOnline %1 %2").arg(lFlag).arg(bolBlink);
        // Only lFlag changes the input state; bolBlink is only recorded.
        inputEnabled = lFlag;
    }
    bool isInputEnabled() const override { return inputEnabled; }
    void clearInput() override { calls << QStringLiteral("clearInput"); }
    void focusInput() override { calls << QStringLiteral("focusInput"); }
    void SetChatMsg() override
    {
        // Appends whatever text is pending in mMsgData, then clears it, so each call shows only
        // what arrived since the previous one.
        shownMessages << mMsgData;
        mMsgData.clear();
    }
    void SetStatusMsg(int lFlag, const QString &DisplayName, const QString &, const QString &,
                      const QString &) override
    {
        calls << QStringLiteral("SetStatusMsg %1 %2").arg(lFlag).arg(DisplayName);
    }
    void showSeal() override { calls << QStringLiteral("showSeal"); }
    void closeWithTag(const QString &tag) override
    {
        calls << "close " + tag;
        // deleteLater defers the deletion to the event loop, so the caller may still touch the
        // window after this returns; QPointers held on it read null only once the loop has run.
        deleteLater();
    }
    void AssignNotes(const QString &text) override { calls << "AssignNotes " + text; }
    void clearStatusLine() override { calls << QStringLiteral("clearStatusLine"); }
    void DoFileTransfer() override { calls << QStringLiteral("DoFileTransfer"); }
    void VoiceChatStatus(const QString &lstatus) override { calls << "VoiceChatStatus " + lstatus; }
    void StopVoice() override { calls << QStringLiteral("StopVoice"); }
    void SetImageStatus(int index, const QString &status) override
    {
        calls << QStringLiteral("SetImageStatus %1 %2").arg(index).arg(status);
    }
    void setChatToolVisible(int index, bool visible) override
    {
        calls << QStringLiteral("tool %1 %2").arg(index).arg(visible);
    }
    bool acceptVoiceSocket(QTcpSocket *socket) override
    {
        // A second socket is refused while the first one lives; voice reads null once that socket
        // is deleted, and a new one is accepted then.
        if (voice)
            return false;
        // The window now owns the socket, so destroying the window destroys it too.
        socket->setParent(this);
        voice = socket;
        return true;
    }
    QTcpSocket *voiceSocket() override { return voice; }
    void closeVoiceSocket() override
    {
        calls << QStringLiteral("closeVoiceSocket");
        // Deleting a null pointer does nothing, so this is harmless when no socket is held; after
        // a real delete the QPointer reads null.
        delete voice.data();
    }

    bool inputEnabled = true;
    QPointer<QTcpSocket> voice;
    QStringList calls;
    QStringList shownMessages;
};
