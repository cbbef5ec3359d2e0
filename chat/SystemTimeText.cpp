/*
 * Formats the time in the system locale through ReceiptTime::TimeOfDay.
 */
#include "chat/SystemTimeText.h"

#include "platform/ReceiptTime.h"

QString SystemTimeText(const QTime &time)
{
    return ReceiptTime::TimeOfDay(time, QLocale::system());
}
