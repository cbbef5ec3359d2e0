/*
 * Creates the conversation windows for the core and owns the emoticon picker, which is published
 * through the context. Windows are tracked by guarded pointers only so that those still open are
 * deleted with the subsystem. The history window is made once and reused.
 */
#include "chat/ChatSubsystem.h"

#include "chat/frmChat.h"
#include "chat/frmChatOffline.h"
#include "chat/frmEmotion.h"
#include "chat/frmHistory.h"
#include "core/AppContext.h"

ChatSubsystem::ChatSubsystem(AppContext &ctx)
    : mCtx(ctx)
    , mEmotion(new frmEmotion(nullptr))
{
    mCtx.EmotionForm = mEmotion;
}

ChatSubsystem::~ChatSubsystem()
{
    delete mHistory.data();
    for (const QPointer<QWidget> &w : std::as_const(mWindows))
        delete w.data();
    // The context entry is cleared only while it still points at this picker, so one set there by
    // other code survives.
    if (mCtx.EmotionForm == mEmotion)
        mCtx.EmotionForm = nullptr;
    delete mEmotion;
}

ChatWindow *ChatSubsystem::CreateChatWindow()
{
    // QPointer nulls the entries of windows already destroyed; dropping them here keeps the list
    // from growing with every window opened.
    mWindows.removeAll(nullptr);
    auto *window = new frmChat(mCtx);
    mWindows.append(window);
    return window;
}

OfflineChatWindow *ChatSubsystem::CreateOfflineChatWindow()
{
    mWindows.removeAll(nullptr);
    auto *window = new frmChatOffline(mCtx);
    mWindows.append(window);
    return window;
}

frmHistory *ChatSubsystem::historyWindow() const
{
    return mHistory;
}

void ChatSubsystem::ShowHistory()
{
    if (!mHistory)
        mHistory = new frmHistory(mCtx);
    if (mHistory->isMinimized())
        mHistory->showNormal();
    mHistory->show();
    mHistory->raise();
    mHistory->activateWindow();
}
