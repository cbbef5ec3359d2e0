#pragma once

#include <QString>

class ChatWindow;
class GroupChatWindow;
class InstantMessageWindow;
class OfflineChatWindow;
class ReceiveWindow;
class ReminderDisplay;
class SendWindow;

// Creates the conversation windows that the subsystems above the core own.
// Nothing is created here; the program hands in the real factory.
class WindowFactory
{
public:
    virtual ~WindowFactory() = default;
    // The chat window reads its title from the context's NewChatTitle.
    virtual ChatWindow *CreateChatWindow() { return nullptr; }
    virtual InstantMessageWindow *CreateInstantMessageWindow() { return nullptr; }
    virtual SendWindow *CreateSendWindow() { return nullptr; }
    virtual ReceiveWindow *CreateReceiveWindow() { return nullptr; }
    virtual OfflineChatWindow *CreateOfflineChatWindow() { return nullptr; }
    // Opens (and joins) the group chat of a received invitation, given its whole text.
    virtual GroupChatWindow *OpenGroupChat(const QString &msg)
    {
        (void)msg;
        return nullptr;
    }
    // The message history viewer, shown without waiting and restored when minimised.
    virtual void ShowHistory() {}
    // The one window that shows reminders from other users, created on first use.
    virtual ReminderDisplay *RemoteReminderWindow() { return nullptr; }
};
