#pragma once

#include "core/WindowFactory.h"

#include <QList>
#include <QPointer>

#include <memory>

class AppContext;
class QWidget;
class frmGroupChat;
class frmGroupMenu;

// The group-chat subsystem as the core sees it: opens a conversation, new or
// joined on invitation, and keeps the invitation menus. Windows still open
// when it goes go with it.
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
    // The invitation menus, handed to the core as its group menu.
    frmGroupMenu &menus() { return *mMenus; }

private:
    frmGroupChat *createWindow(const QString &key, bool invited);
    int invitedWindows();

    AppContext &mCtx;
    std::unique_ptr<frmGroupMenu> mMenus;
    QList<QPointer<QWidget>> mWindows;
    QList<QPointer<QWidget>> mInvited;
};
