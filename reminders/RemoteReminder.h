#pragma once

class AppContext;
class ReminderWindows;

// Reminders that other users send (RMD records), shown in a reminder window.
namespace RemoteReminder {
// Serves RMD for the copy in place of the core's stand-in.
void Register(AppContext &ctx, ReminderWindows &windows);
} // namespace RemoteReminder
