/*
 * Defines the program's logging category, so warnings show unless rules disable them.
 */
#include "OutboxExe/OutboxLog.h"

Q_LOGGING_CATEGORY(lcOutbox, "velmora.outbox", QtWarningMsg)
