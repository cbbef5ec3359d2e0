/*
 * Handles RMD, a reminder sent by another user. The registered handler filters by sender,
 * ReminderText packs the display name, text, user@host and today's date into one string joined by
 * kPieceSeparator, and ShowRemoteReminder splits that string back into the window's fields. The
 * order of the pieces built in ReminderText must match the indexes read in ShowRemoteReminder.
 */
#include "core/ReminderCommand.h"

#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/ReminderDisplay.h"
#include "core/UserOptions.h"
#include "core/WindowFactory.h"

#include <QApplication>
#include <QLocale>
#include <QStringList>
#include <QWidget>

using ModCommon::ProperCase;

namespace ReminderCommand {

void Register(AppContext &ctx)
{
    // A handler that is already registered takes precedence.
    if (ctx.CommandHandlers.contains(QStringLiteral("RMD")))
        return;
    // The handler keeps a raw pointer, so ctx must outlive it.
    AppContext *c = &ctx;
    ctx.CommandHandlers.insert(QStringLiteral("RMD"),
                               [c](MessageRecord &r, auto &, auto &) { OnReminder(*c, r); });
}

QString ReminderText(AppContext &ctx, const MessageRecord &r)
{
    // A separator inside a piece would shift the later pieces.
    const auto piece = [](QString text) {
        // Removing the separator from each piece keeps the joined string at exactly four pieces.
        return text.remove(kPieceSeparator);
    };
    const QString today =
        QLocale::system().toString(ctx.clock().now().date(), QLocale::ShortFormat);
    return QStringList{piece(ProperCase(r.f4)), piece(r.f1),
                       piece(ProperCase(r.f2) + QLatin1Char('@') + ProperCase(r.f3)), piece(today)}
        .join(kPieceSeparator);
}

void OnReminder(AppContext &ctx, const MessageRecord &r)
{
    // The sender is filtered by user@host together with field 5.
    if (!ctx.UserOpt->AllowIncomingMsg(r.f2 + QLatin1Char('@') + r.f3, r.f5))
        return;
    ShowRemoteReminder(ctx, ReminderText(ctx, r));
}

void ShowRemoteReminder(AppContext &ctx, const QString &text)
{
    ReminderDisplay *display = ctx.windows().RemoteReminderWindow();
    if (!display)
        return;
    const QStringList pieces = text.split(kPieceSeparator);
    // value() yields an empty string for any missing piece.
    display->mSender = pieces.value(0);
    display->mdetails = pieces.value(1);
    display->mSenderData = pieces.value(2);
    display->LoadSettings(1, pieces.value(3));
    QApplication::beep();
    display->widget()->show();
}

} // namespace ReminderCommand
