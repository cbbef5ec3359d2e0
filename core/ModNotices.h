#pragma once

#include <QString>

class AppContext;

// Notices that accompany network events: the greeting pop-up and sounds.
namespace ModNotices {

// The pop-up program, beside the executable.
inline const QString kGreetingProgram = QStringLiteral("shimra");

// The greeting pop-up at the corner of the screen: mode 1 tells that user
// pUserName has pData ("logged in.", "logged out."), mode 2 that an item of
// kind pData arrived. Any other mode, or no pop-up program, shows nothing.
// False only when too many pop-ups were shown lately or are still on screen:
// then the notice is dropped, and its sound should be too.
bool ShowGreetings(AppContext &ctx, const QString &pUserName, const QString &pData, int pMode);
// The command line of the pop-up for that notice; empty for an unknown mode.
QString GreetingCommandLine(const QString &pUserName, const QString &pData, int pMode);
// Plays a sound file in the background; a missing file plays nothing.
void PlayWav(AppContext &ctx, const QString &lfilename);

} // namespace ModNotices
