/*
 * Implements WindowFactory by passing each create or show call to the subsystem that owns that
 * window. Chat windows and history go to ChatSubsystem; send, receive and instant message windows
 * to TransferSubsystem; group chats to GroupChatSubsystem.
 */
#pragma once

#include "chat/ChatSubsystem.h"
#include "core/WindowFactory.h"
#include "groupchat/GroupChatSubsystem.h"
#include "transfer/TransferSubsystem.h"

// The windows of every subsystem above the core, handed to the core as one factory.
class ProgramWindows : public WindowFactory
{
public:
    // Only references are held, so the three subsystems must outlive this factory.
    ProgramWindows(ChatSubsystem &chat, TransferSubsystem &transfer, GroupChatSubsystem &group)
        : mChat(chat)
        , mTransfer(transfer)
        , mGroup(group)
    {}

    ChatWindow *CreateChatWindow() override { return mChat.CreateChatWindow(); }
    OfflineChatWindow *CreateOfflineChatWindow() override
    {
        return mChat.CreateOfflineChatWindow();
    }
    void ShowHistory() override { mChat.ShowHistory(); }
    SendWindow *CreateSendWindow() override { return mTransfer.CreateSendWindow(); }
    ReceiveWindow *CreateReceiveWindow() override { return mTransfer.CreateReceiveWindow(); }
    InstantMessageWindow *CreateInstantMessageWindow() override
    {
        return mTransfer.CreateInstantMessageWindow();
    }
    // The message is passed on unchanged.
    GroupChatWindow *OpenGroupChat(const QString &msg) override
    {
        return mGroup.OpenGroupChat(msg);
    }

private:
    ChatSubsystem &mChat;
    TransferSubsystem &mTransfer;
    GroupChatSubsystem &mGroup;
};
