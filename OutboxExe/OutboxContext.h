#pragma once

#include <QString>

class Launcher;
class PromptService;
class SettingsStore;

// Everything one running Outbox works with: the folder it shows, the user's
// name for the captions, and the services it goes through.
struct OutboxContext
{
    QString dataFolder;
    QString displayName;
    SettingsStore &settings;
    PromptService &prompt;
    Launcher &launcher;
};
