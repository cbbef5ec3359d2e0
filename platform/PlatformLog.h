#pragma once

#include <QLoggingCategory>

// The stand-ins for the desktop: files, settings, programs started: refused, dropped and failed
// paths are warnings, on by default.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
