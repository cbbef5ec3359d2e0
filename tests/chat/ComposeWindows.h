/*
 * Replaces a copy's window factory so that chat, offline-chat and history windows still come from
 * the copy's ChatSubsystem, while send and instant-message windows are fakes kept in lists. The
 * constructor installs this factory on the copy's context. The destructor puts the subsystem back
 * and deletes any fakes still alive. requests() gathers what each surviving send window was asked,
 * so a test can see which file sends were started.
 */
#pragma once

#include "ChatTestCopy.h"

#include "core/InstantMessageWindow.h"
#include "support/FakeWindowFactory.h"

// An instant-message window that only remembers whom it was opened for.
class FakeInstantWindow : public QWidget, public InstantMessageWindow
{
public:
    QWidget *widget() override { return this; }
    void startFileTransfer() override {}
    void focusInput() override {}
};

// The copy's real chat windows, with send and instant-message windows that
// only record what they were asked.
class ComposeWindows : public WindowFactory
{
public:
    explicit ComposeWindows(ChatTestCopy &copy)
        : mCopy(copy)
    {
        copy.ctx().setWindowFactory(this);
    }
    ~ComposeWindows() override
    {
        // mCopy must still be alive here, so the owner destroys this object before the copy, as
        // the compose tests' cleanup does.
        mCopy.ctx().setWindowFactory(mCopy.chat.get());
        // The QPointer reads null for a window already deleted elsewhere, and deleting null does
        // nothing.
        for (const auto &w : sends)
            delete w.data();
        for (const auto &w : instants)
            delete w.data();
    }

    ChatWindow *CreateChatWindow() override { return mCopy.chat->CreateChatWindow(); }
    OfflineChatWindow *CreateOfflineChatWindow() override
    {
        return mCopy.chat->CreateOfflineChatWindow();
    }
    void ShowHistory() override { mCopy.chat->ShowHistory(); }
    SendWindow *CreateSendWindow() override
    {
        auto *w = new FakeSendWindow;
        sends << w;
        return w;
    }
    InstantMessageWindow *CreateInstantMessageWindow() override
    {
        auto *w = new FakeInstantWindow;
        instants << w;
        return w;
    }

    // Windows deleted since creation are skipped, so the list holds one request per live send
    // window, in creation order.
    QStringList requests() const
    {
        QStringList out;
        for (const auto &w : sends) {
            if (w)
                out << w->request();
        }
        return out;
    }

    QList<QPointer<FakeSendWindow>> sends;
    QList<QPointer<FakeInstantWindow>> instants;

private:
    ChatTestCopy &mCopy;
};
