/*
 * Defines the platform category; only warnings and above show by default.
 */
#include "platform/PlatformLog.h"

Q_LOGGING_CATEGORY(lcPlatform, "velmora.platform", QtWarningMsg)
