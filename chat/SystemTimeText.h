#pragma once

#include <QString>
#include <QTime>

// A time of day as the desktop writes it, with seconds and without a time
// zone (for example 10:23:45 AM): status lines, log entries and read receipts.
QString SystemTimeText(const QTime &time);
