/*
 * Defines the core's log category; warnings and worse show by default.
 */
#include "core/CoreLog.h"

Q_LOGGING_CATEGORY(lcCore, "velmora.core", QtWarningMsg)
