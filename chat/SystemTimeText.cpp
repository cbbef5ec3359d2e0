#include "chat/SystemTimeText.h"

#include <QLocale>
#include <QRegularExpression>

QString SystemTimeText(const QTime &time)
{
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The long format names the time zone; a chat line has no use for it.
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    if (!format.contains(QLatin1String("ss")))
        format = locale.timeFormat(QLocale::ShortFormat);
    return locale.toString(time, format.trimmed());
}
