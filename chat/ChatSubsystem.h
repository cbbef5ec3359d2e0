#pragma once

#include "core/WindowFactory.h"

#include <QList>
#include <QPointer>

class AppContext;
class QWidget;
class frmEmotion;

// The chat subsystem as the core sees it: it makes the chat windows and owns
// the emoticon picker that every conversation window shares. Windows still
// open when it goes (kept at exit for their live peers) go with it.
class ChatSubsystem : public WindowFactory
{
public:
    explicit ChatSubsystem(AppContext &ctx);
    ~ChatSubsystem() override;

    ChatWindow *CreateChatWindow() override;

private:
    AppContext &mCtx;
    frmEmotion *mEmotion;
    QList<QPointer<QWidget>> mWindows;
};
