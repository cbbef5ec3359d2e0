/*
 * Reads and writes the main window's place in twips under the UserForm section. Each value is
 * parsed on its own and falls back to its default when it is not a usable number. PullOntoScreen
 * moves only edges that are negative or lie at or beyond the screen's far side.
 */
#include "mainwindow/StoredPosition.h"

#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <QWidget>

#include <cmath>
#include <limits>

namespace StoredPosition {

namespace {

const QString kSection = QStringLiteral("UserForm");

} // namespace

int ReadCoordinate(const QString &text, int fallback)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return fallback;
    // nearbyint rounds in the default mode, to nearest with halves to even, so "12.5" gives 12 and
    // "13.5" gives 14.
    const double whole = std::nearbyint(value);
    // The range is checked on the double before the cast, because converting an out-of-range
    // double to int is undefined.
    if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
        return fallback;
    return static_cast<int>(whole);
}

int ReadSize(const QString &text, int fallback)
{
    // The largest size a Qt widget may have, converted to twips.
    constexpr int kLargest = Twips::FromPixels(QWIDGETSIZE_MAX);
    const int size = ReadCoordinate(text, fallback);
    return size > 0 && size <= kLargest ? size : fallback;
}

Place Read(const SettingsStore &settings)
{
    auto get = [&](const char *key, int fallback) {
        // The default also goes in as the store's fallback, so a missing key reads as that number.
        return settings.GetSetting(kSection, QLatin1String(key), QString::number(fallback));
    };
    Place place;
    place.left = ReadCoordinate(get("Left", kDefaultLeft), kDefaultLeft);
    place.top = ReadCoordinate(get("Top", kDefaultTop), kDefaultTop);
    place.height = ReadSize(get("Height", kDefaultHeight), kDefaultHeight);
    place.width = ReadSize(get("Width", kDefaultWidth), kDefaultWidth);
    return place;
}

Place PullOntoScreen(Place window, const QSize &screen)
{
    if (window.left < 0)
        window.left = 0;
    // The window is pulled back so its right edge meets the screen's; for example, a screen 1000
    // wide with a window width of 1200 and left of 1500 gives -200.
    if (screen.width() <= window.left)
        window.left = screen.width() - window.width;
    if (window.top < 0)
        window.top = 0;
    if (screen.height() <= window.top)
        window.top = screen.height() - window.height;
    return window;
}

void Write(SettingsStore &settings, const Place &window)
{
    settings.SaveSetting(kSection, QStringLiteral("Left"), QString::number(window.left));
    settings.SaveSetting(kSection, QStringLiteral("Top"), QString::number(window.top));
    settings.SaveSetting(kSection, QStringLiteral("Height"), QString::number(window.height));
    settings.SaveSetting(kSection, QStringLiteral("Width"), QString::number(window.width));
}

} // namespace StoredPosition
