#pragma once

#include <QLoggingCategory>

// Instant messages and the item transfer: refused, dropped and failed paths are warnings, on by
// default.
Q_DECLARE_LOGGING_CATEGORY(lcTransfer)
