#include "reminders/RemindersLog.h"

// Messages below warning level are off unless logging rules enable them.
Q_LOGGING_CATEGORY(lcReminders, "velmora.reminders", QtWarningMsg)
