#pragma once

#include <QLoggingCategory>

// The Outbox program: refused, dropped and failed paths are warnings, on by default.
Q_DECLARE_LOGGING_CATEGORY(lcOutbox)
