#pragma once

#include <QLoggingCategory>

// Settings, filters and presets: refused, dropped and failed paths are warnings, on by default.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
