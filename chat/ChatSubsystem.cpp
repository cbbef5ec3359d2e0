#include "chat/ChatSubsystem.h"

#include "chat/frmChat.h"
#include "chat/frmEmotion.h"
#include "core/AppContext.h"

ChatSubsystem::ChatSubsystem(AppContext &ctx)
    : mCtx(ctx)
    , mEmotion(new frmEmotion(nullptr))
{
    mCtx.EmotionForm = mEmotion;
}

ChatSubsystem::~ChatSubsystem()
{
    for (const QPointer<QWidget> &w : std::as_const(mWindows))
        delete w.data();
    if (mCtx.EmotionForm == mEmotion)
        mCtx.EmotionForm = nullptr;
    delete mEmotion;
}

ChatWindow *ChatSubsystem::CreateChatWindow()
{
    mWindows.removeAll(nullptr);
    auto *window = new frmChat(mCtx);
    mWindows.append(window);
    return window;
}
