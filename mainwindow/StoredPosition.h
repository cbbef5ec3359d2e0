#pragma once

#include <QSize>
#include <QString>

class SettingsStore;

// The main window's place as the settings store keeps it (section UserForm,
// twips). A value that is not a number, or one no window could have, is read
// as its default, so a damaged entry never keeps the window from opening.
namespace StoredPosition {

inline constexpr int kDefaultLeft = 105;
inline constexpr int kDefaultTop = 105;
inline constexpr int kDefaultHeight = 6600;
inline constexpr int kDefaultWidth = 3600;

// A stored coordinate; whole twips, halves rounded to even.
int ReadCoordinate(const QString &text, int fallback);
// A stored size: as a coordinate, but above zero and within what a window may measure.
int ReadSize(const QString &text, int fallback);

// Plain numbers: a stored left edge may lie anywhere a 32-bit number reaches.
struct Place
{
    int left = kDefaultLeft;
    int top = kDefaultTop;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    bool operator==(const Place &) const = default;
};

// Left, Top, Width and Height as stored, each on its own default.
Place Read(const SettingsStore &settings);
// A window whose left or top edge lies at or beyond the screen's right or
// bottom edge is pulled back; one that merely overlaps an edge stays.
Place PullOntoScreen(Place window, const QSize &screen);
void Write(SettingsStore &settings, const Place &window);

} // namespace StoredPosition
