/*
 * Keeps a window's left, top, width and height as whole-twip numbers in one settings section and
 * converts them to and from pixels; Read falls back to the given default for any key whose text is
 * not a number, and keeps width and height at one pixel or more.
 */
#include "reminders/WindowPlace.h"

#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <QWidget>

namespace WindowPlace {

QRect Read(const SettingsStore &settings, const QString &section, const QRect &defaults)
{
    const auto read = [&](const char *key, int fallback) {
        bool ok = false;
        const int v = settings.GetSetting(section, QLatin1String(key)).toInt(&ok);
        return Twips::ToPixels(ok ? v : fallback);
    };
    return QRect(read("Left", defaults.x()), read("Top", defaults.y()),
                 qMax(1, read("Width", defaults.width())),
                 qMax(1, read("Height", defaults.height())));
}

void Write(SettingsStore &settings, const QString &section, const QWidget &window)
{
    const auto write = [&](const char *key, int pixels) {
        // Pixels are scaled up by kTwipsPerPixel, so the section holds the twip values that Read
        // takes back.
        settings.SaveSetting(section, QLatin1String(key), QString::number(pixels * kTwipsPerPixel));
    };
    write("Left", window.x());
    write("Top", window.y());
    write("Height", window.height());
    write("Width", window.width());
}

} // namespace WindowPlace
