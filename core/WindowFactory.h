#pragma once

class ChatWindow;
class InstantMessageWindow;
class OfflineChatWindow;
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
    virtual OfflineChatWindow *CreateOfflineChatWindow() { return nullptr; }
};
