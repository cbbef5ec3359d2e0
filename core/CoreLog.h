#pragma once

#include <QLoggingCategory>

// The network core: records, presence, the offline queue, the add-in link, notices: refused,
// dropped and failed paths are warnings, on by default.
Q_DECLARE_LOGGING_CATEGORY(lcCore)
