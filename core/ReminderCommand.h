#pragma once

#include <QString>

class AppContext;
struct MessageRecord;

// Reminders that other users send: shown in the reminder window.
namespace ReminderCommand {

// The character that parts the pieces of a received reminder.
inline const QChar kPieceSeparator{0x81};

// Registers the RMD handler unless a subsystem has registered one already.
void Register(AppContext &ctx);
// RMD: shows the reminder unless the sender is filtered.
void OnReminder(AppContext &ctx, const MessageRecord &r);
// The sender's display name, the text, his Username@Hostname and today's date,
// parted by kPieceSeparator.
QString ReminderText(AppContext &ctx, const MessageRecord &r);
void ShowRemoteReminder(AppContext &ctx, const QString &text);

} // namespace ReminderCommand
