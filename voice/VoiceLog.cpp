/*
 * Defines the voice log category, whose warnings and worse show by default.
 */
#include "voice/VoiceLog.h"

Q_LOGGING_CATEGORY(lcVoice, "velmora.voice", QtWarningMsg)
