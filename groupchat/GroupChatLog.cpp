/*
 * Declares the group-chat logging category, which shows warnings and above by default.
 */
#include "groupchat/GroupChatLog.h"

Q_LOGGING_CATEGORY(lcGroupChat, "velmora.groupchat", QtWarningMsg)
