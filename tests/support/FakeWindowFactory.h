#pragma once

#include "FakeChatWindow.h"

#include "core/AppContext.h"
#include "core/OfflineChatWindow.h"
#include "core/SendWindow.h"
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

// An item-sending window that only remembers what it was asked to send.
class FakeSendWindow : public QWidget, public SendWindow
{
public:
    QWidget *widget() override { return this; }
    void Start() override { started = true; }
    // "user host details caller", as the window was given them.
    QString request() const
    {
        return QStringList{mUser, mHost, mSendFileDetails, mCaller}.join(QLatin1Char(' '));
    }
    bool started = false;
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
        for (const auto &w : sends)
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

    SendWindow *CreateSendWindow() override
    {
        auto *w = new FakeSendWindow;
        sends << w;
        return w;
    }

    QStringList titles;
    QList<QPointer<FakeChatWindow>> chats;
    QList<QPointer<FakeOfflineWindow>> offline;
    QList<QPointer<FakeSendWindow>> sends;

private:
    AppContext &mCtx;
};
