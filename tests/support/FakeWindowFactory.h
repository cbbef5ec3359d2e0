#pragma once

#include "FakeChatWindow.h"

#include "core/AppContext.h"
#include "core/OfflineChatWindow.h"
#include "core/WindowFactory.h"

#include <QPointer>
#include <QWidget>

// An offline-message viewer that keeps what it was asked to show.
class FakeOfflineWindow : public QWidget, public OfflineChatWindow
{
public:
    QWidget *widget() override { return this; }
    void SetChatMsg(const QString &StrDispName) override
    {
        shown << StrDispName + QLatin1Char(':') + mMsgData;
        mMsgData.clear();
    }
    QStringList shown;
};

// Creates fake windows and remembers them; each chat window learns its title
// from the copy's NewChatTitle, as the real one does.
class FakeWindowFactory : public WindowFactory
{
public:
    explicit FakeWindowFactory(AppContext &ctx)
        : mCtx(ctx)
    {
        ctx.setWindowFactory(this);
    }
    ~FakeWindowFactory() override
    {
        mCtx.setWindowFactory(nullptr);
        for (const auto &w : chats)
            delete w.data();
        for (const auto &w : offline)
            delete w.data();
    }

    ChatWindow *CreateChatWindow() override
    {
        auto *w = new FakeChatWindow;
        titles << mCtx.NewChatTitle;
        chats << w;
        return w;
    }
    OfflineChatWindow *CreateOfflineChatWindow() override
    {
        auto *w = new FakeOfflineWindow;
        offline << w;
        return w;
    }

    QStringList titles;
    QList<QPointer<FakeChatWindow>> chats;
    QList<QPointer<FakeOfflineWindow>> offline;

private:
    AppContext &mCtx;
};
