#pragma once

#include <QLoggingCategory>

// Group chat: refused, dropped and failed paths are warnings, on by default.
Q_DECLARE_LOGGING_CATEGORY(lcGroupChat)
