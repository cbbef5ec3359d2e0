#include "reminders/RemoteReminder.h"

#include "core/AppContext.h"
#include "core/ChatMessageCap.h"
#include "core/LanDispatcher.h"
#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/UserDirectory.h"
#include "core/frmStart.h"
#include "reminders/ReminderRow.h"
#include "reminders/ReminderWindows.h"
#include "reminders/frmRmdDisplay.h"
#include "settings/frmUserOpt.h"

namespace RemoteReminder {

void Register(AppContext &ctx, ReminderWindows &windows)
{
    AppContext *c = &ctx;
    ReminderWindows *w = &windows;
    ctx.CommandHandlers.insert(QStringLiteral("RMD"), [c, w](MessageRecord &r, const QString &,
                                                             const QString &source) {
        // The core has matched the record to the user known at its source
        // address; he is named from what the copy knows of him.
        const UserPtr sender = c->Users.value(source);
        if (!sender || !c->startForm)
            return;
        if (c->UserOpt && !UserOptForm(*c).AllowIncomingMsg(sender->userKey(), sender->GroupName))
            return;
        // A window a peer opens, like any other: within his share and the
        // bounds of all peers together, and what is held back is said. The
        // same text again at once is the same notice.
        LanDispatcher &peers = c->startForm->dispatcher();
        if (!peers.roomForPeerNotice(source, QStringLiteral("reminder %1").arg(qHash(r.f1), 0, 16)))
            return;
        frmRmdDisplay *display = w->TakeSeparate();
        display->mSender = UserDirectory::GetUserDisplayName(*c, source);
        display->mSenderData = ModCommon::ProperCase(sender->Username()) + QLatin1Char('@') +
                               ModCommon::ProperCase(sender->Hostname());
        // A reminder's text is held to what a chat message may carry.
        display->mdetails = r.f1;
        if (display->mdetails.size() > ChatMessageCap::kMaxCharacters) {
            qsizetype keep = ChatMessageCap::kMaxCharacters;
            if (display->mdetails.at(keep - 1).isHighSurrogate())
                --keep;
            display->mdetails.truncate(keep);
        }
        display->LoadSettings(1, nullptr, ReminderDates::Key(c->clock().now()));
        peers.peerNoticeOpened(*display);
        w->Present(display);
    });
}

} // namespace RemoteReminder
