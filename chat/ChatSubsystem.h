#pragma once

#include "core/WindowFactory.h"

#include <QList>
#include <QPointer>

class AppContext;
class QWidget;
class frmEmotion;
class frmHistory;

// The chat subsystem as the core sees it: it makes the chat windows and owns
// the emoticon picker that every conversation window shares. Windows still
// open when it goes (kept at exit for their live peers) go with it.
class ChatSubsystem : public WindowFactory
{
public:
    explicit ChatSubsystem(AppContext &ctx);
    ~ChatSubsystem() override;

    ChatWindow *CreateChatWindow() override;
    OfflineChatWindow *CreateOfflineChatWindow() override;
    void ShowHistory() override;
    // The history window while it is open.
    frmHistory *historyWindow() const;

private:
    AppContext &mCtx;
    frmEmotion *mEmotion;
    QList<QPointer<QWidget>> mWindows;
    QPointer<frmHistory> mHistory;
};
