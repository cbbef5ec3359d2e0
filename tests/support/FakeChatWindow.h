#pragma once

#include "core/ChatWindow.h"

#include <QStringList>
#include <QWidget>

// A chat window that records what the core does with it.
class FakeChatWindow : public QWidget, public ChatWindow
{
public:
    QWidget *widget() override { return this; }
    void MakeOnline(bool lFlag, bool bolBlink = false) override
    {
        calls << QStringLiteral("MakeOnline %1 %2").arg(lFlag).arg(bolBlink);
        inputEnabled = lFlag;
    }
    bool isInputEnabled() const override { return inputEnabled; }
    void clearInput() override { calls << QStringLiteral("clearInput"); }
    void focusInput() override { calls << QStringLiteral("focusInput"); }
    void SetChatMsg() override
    {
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
        deleteLater();
    }

    bool inputEnabled = true;
    QStringList calls;
    QStringList shownMessages;
};
