/*
 * Defines the transfer log category; warnings and worse show by default.
 */
#include "transfer/TransferLog.h"

Q_LOGGING_CATEGORY(lcTransfer, "velmora.transfer", QtWarningMsg)
