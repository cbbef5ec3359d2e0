#pragma once

#include "core/WindowFactory.h"

#include <QList>
#include <QPointer>

class AppContext;
class QWidget;
class frmGroupChat;

// The group-chat subsystem as the core sees it: opens a conversation, new or
// joined on invitation. Windows still open when it goes go with it.
class GroupChatSubsystem : public WindowFactory
{
public:
    // The most windows that invitations may hold open at once.
    static constexpr int kMaxInvitedWindows = 32;

    explicit GroupChatSubsystem(AppContext &ctx);
    ~GroupChatSubsystem() override;

    // "": a new conversation, shown; else the whole text of an invitation,
    // whose window stays hidden until its first whole message. Null when the
    // conversation's key is taken here or too many invited windows are open.
    GroupChatWindow *OpenGroupChat(const QString &msg) override;

private:
    frmGroupChat *createWindow(const QString &key, bool invited);
    int invitedWindows();

    AppContext &mCtx;
    QList<QPointer<QWidget>> mWindows;
    QList<QPointer<QWidget>> mInvited;
};
