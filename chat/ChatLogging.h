#pragma once

#include <QLoggingCategory>

// Chat windows, day logs and history: refused, dropped and failed paths are warnings, on by
// default.
Q_DECLARE_LOGGING_CATEGORY(lcChat)
