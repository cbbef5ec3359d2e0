#pragma once

#include <QLoggingCategory>

// The voice engine and its client: refused, dropped and failed paths are warnings, on by default.
Q_DECLARE_LOGGING_CATEGORY(lcVoice)
