#pragma once

#include <QString>

class AppContext;

// Notices that accompany network events: the greeting pop-up and sounds.
namespace ModNotices {

// The pop-up program, beside the executable.
inline const QString kGreetingProgram = QStringLiteral("shimra");

// The greeting pop-up at the corner of the screen: mode 1 tells that user
// pUserName has pData ("logged in.", "logged out."), mode 2 that an item of
// kind pData arrived; sound, when given, plays as its card appears. Any other
// mode shows nothing. While a card is on screen, or one was started lately,
// the notice waits for the next card (GreetingBound), which tells users
// apart by who (USER@HOST; empty: by pUserName).
void ShowGreetings(AppContext &ctx, const QString &pUserName, const QString &pData, int pMode,
                   const QString &sound = QString(), const QString &who = QString());
// Puts a card on screen with its sound (when given); without the pop-up
// program only the sound plays. The card's place is freed once it has gone.
void ShowCard(AppContext &ctx, int pMode, const QString &pUserName, const QString &pData,
              const QString &sound);
// The command line of the pop-up for that notice; empty for an unknown mode.
QString GreetingCommandLine(const QString &pUserName, const QString &pData, int pMode);
// Plays a sound file in the background; a missing file plays nothing.
void PlayWav(AppContext &ctx, const QString &lfilename);

} // namespace ModNotices
