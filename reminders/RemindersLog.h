#pragma once

#include <QLoggingCategory>

// Notes and reminders: refused, dropped and failed paths are warnings, on by default.
Q_DECLARE_LOGGING_CATEGORY(lcReminders)
