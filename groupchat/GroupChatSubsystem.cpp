/*
 * Opens group-chat windows, places each one cascaded from the last open group window, registers it
 * under its conversation key and keeps it so the destructor deletes any that are still alive. An
 * empty message starts a new conversation under a key made from this host's address. Any other
 * message is parsed as an invitation, which is refused when its key is already registered or the
 * invited-window cap is reached. The constructor registers the group commands and installs the
 * menus as the context's group menu, and the destructor takes that menu back out only while it is
 * still the one installed.
 */
#include "groupchat/GroupChatSubsystem.h"

#include "core/AppContext.h"
#include "core/GroupCommands.h"
#include "core/MessageRecord.h"
#include "core/UserDirectory.h"
#include "core/WindowRegistry.h"
#include "groupchat/GroupChatLog.h"
#include "groupchat/GroupRecords.h"
#include "groupchat/frmGroupChat.h"
#include "groupchat/frmGroupMenu.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextBox.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr int kFirstTwips = 3000;
constexpr int kCascadeTwips = 500;

// 500 twips right and down of the last open window; a coordinate that would
// leave the screen goes back to fallback.
QPoint cascade(const AppContext &ctx, const QSize &windowTwips, int fallback, bool firstStays)
{
    // The start point, used when no group window is open.
    QPoint p(kFirstTwips, kFirstTwips);
    const QList<QPointer<QWidget>> open = ctx.GroupChats.values();
    QWidget *last = nullptr;
    // Entries whose window is gone read as null, so only the last live window in values() order is
    // cascaded from.
    for (const QPointer<QWidget> &w : open) {
        if (w)
            last = w;
    }
    if (last)
        p = last->pos() * WindowRegistry::kTwipsPerPixel + QPoint(kCascadeTwips, kCascadeTwips);
    // Only the first invited window keeps the start point without a screen check; a first new
    // window still goes through the checks.
    if (!last && firstStays)
        return p;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen, a 1024 by 768 pixel screen is assumed.
    const QSize screenTwips =
        (screen ? screen->geometry().size() : QSize(1024, 768)) * WindowRegistry::kTwipsPerPixel;
    // Each axis is checked on its own: a coordinate below 1, or one that would push the window's
    // far edge past the screen, falls back alone while the other axis keeps its cascaded value.
    if (p.x() < 1 || p.x() > screenTwips.width() - windowTwips.width())
        p.setX(fallback);
    if (p.y() < 1 || p.y() > screenTwips.height() - windowTwips.height())
        p.setY(fallback);
    return p;
}

} // namespace

GroupChatSubsystem::GroupChatSubsystem(AppContext &ctx)
    : mCtx(ctx)
    , mMenus(std::make_unique<frmGroupMenu>(ctx))
{
    GroupCommands::Register(ctx);
    ctx.setGroupMenu(mMenus.get());
}

GroupChatSubsystem::~GroupChatSubsystem()
{
    // A QPointer reads null once its window is destroyed, and deleting null does nothing.
    for (const QPointer<QWidget> &w : mWindows)
        delete w.data();
    // If another owner has installed its own group menu meanwhile, that menu stays in place.
    if (&mCtx.groupMenu() == mMenus.get())
        mCtx.setGroupMenu(nullptr);
}

int GroupChatSubsystem::invitedWindows()
{
    // Drops destroyed windows first, so the count covers only open ones.
    mInvited.removeAll(nullptr);
    return int(mInvited.size());
}

frmGroupChat *GroupChatSubsystem::createWindow(const QString &key, bool invited)
{
    auto *window = new frmGroupChat(mCtx);
    // Invited windows fall back to 3000 twips and keep the start point when they are first; new
    // windows fall back to 2000.
    const QPoint at = cascade(mCtx, window->size() * WindowRegistry::kTwipsPerPixel,
                              invited ? 3000 : 2000, invited);
    window->move(Twips::ToPixels(at));
    window->SetFontDetails();
    WindowRegistry::Register(mCtx, mCtx.GroupChats, key, window);
    window->mGroupkey = key;
    mWindows << window;
    if (invited)
        mInvited << window;
    return window;
}

GroupChatWindow *GroupChatSubsystem::OpenGroupChat(const QString &msg)
{
    if (msg.isEmpty()) {
        // If the key made for this host is already registered, nothing opens and null is returned.
        const QString key = GroupRecords::NewGroupKey(mCtx.CurrentUser->HostIp);
        if (mCtx.GroupChats.contains(key))
            return nullptr;
        frmGroupChat *window = createWindow(key, false);
        window->show();
        window->rtfmesSend->setFocus();
        return window;
    }

    MessageRecord r;
    QString separator;
    ParseMessage(msg, r, separator);
    if (WindowRegistry::Find(mCtx.GroupChats, r.f4))
        return nullptr;
    // Checked after the key, so an invitation for a conversation that is already open is refused
    // without a warning.
    if (invitedWindows() >= kMaxInvitedWindows) {
        qCWarning(lcGroupChat, "group invitation from %s dropped: %d invited windows are open",
                  qUtf8Printable(r.f2), kMaxInvitedWindows);
        return nullptr;
    }
    frmGroupChat *window = createWindow(r.f4, true);
    // Empty entries between semicolons are skipped.
    for (const QString &key : r.f1.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        window->AddGroupUser(key);
        // Only a member this copy knows can take this user in.
        if (key != r.f2 && mCtx.Users.contains(key))
            GroupRecords::SendGroupAdd(mCtx, key, r.f4);
    }
    return window;
}
