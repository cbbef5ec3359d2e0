#pragma once

#include <QString>

class AppContext;

// Notices that accompany network events: the greeting pop-up and sounds.
namespace ModNotices {

// The pop-up at the corner of the screen ("logged in.", "logged out.").
void ShowGreetings(AppContext &ctx, const QString &name, const QString &text, int mode);
// Plays one of the SoundFiles.
void PlayWav(AppContext &ctx, const QString &file);

} // namespace ModNotices
