#pragma once

#include "platform/Twips.h"

#include <QRect>
#include <QString>

class SettingsStore;
class QWidget;

// A window's place and size in a section of the settings store ("Left",
// "Top", "Height", "Width", whole twips), for the note windows and the user
// picker. A value that is not a number is read as its default.
namespace WindowPlace {

inline constexpr int kTwipsPerPixel = Twips::kPerPixel;

// defaults in twips; the result in pixels: the frame's corner and the
// client's size, as FramePlace::Apply takes them and Write saves them.
QRect Read(const SettingsStore &settings, const QString &section, const QRect &defaults);
void Write(SettingsStore &settings, const QString &section, const QWidget &window);

} // namespace WindowPlace
