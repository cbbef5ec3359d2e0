/*
 * Defines the settings logging category; by default debug and info messages are off.
 */
#include "settings/SettingsLog.h"

Q_LOGGING_CATEGORY(lcSettings, "velmora.settings", QtWarningMsg)
