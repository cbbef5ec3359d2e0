/*
 * Defines lcChat: warnings and above show by default, debug and info do not.
 */
#include "chat/ChatLogging.h"

Q_LOGGING_CATEGORY(lcChat, "velmora.chat", QtWarningMsg)
