#pragma once

#include <QString>

class AppContext;

// Start of the program and the procedures start-up shares with the options.
namespace ModCommon {

// The whole start: hands over to a running copy, creates the shared state and
// loads the core. True when this copy runs on; false when it ends here.
bool Main(AppContext &ctx);
// True when a running copy was found and asked to show its main window.
bool ActivatePreviousInstance(AppContext &ctx);
void InitGlobals(AppContext &ctx);
void SetHelpFile(AppContext &ctx);
// The command the autostart entry runs: the program, hidden in the notification area.
QString AutoStartCommand(const AppContext &ctx);
// mode "Add" (exactly) writes the autostart entry running value; any other mode removes it.
void SetAutoStart(AppContext &ctx, QString &value, const QString &mode);
// Writes the theme manifest beside the program once, when it is missing.
void WriteThemeManifest(AppContext &ctx);
QString ThemeManifestPath(const AppContext &ctx);

} // namespace ModCommon
