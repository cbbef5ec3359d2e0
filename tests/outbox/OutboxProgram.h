#pragma once

#include "OutboxExe/OutboxContext.h"
#include "platform/SettingsStore.h"

#include "outbox/OutboxFixture.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedPrompt.h"

// What one Outbox program runs with: its data folder, its settings file, a
// scripted prompt and a launcher that only records, for the user "Anna".
struct OutboxProgram
{
    OutboxFixture f;
    SettingsStore settings{f.root() + QStringLiteral("/config/Velmora.ini")};
    ScriptedPrompt prompt;
    RecordingLauncher launcher;
    OutboxContext ctx{f.data(), QStringLiteral("Anna"), settings, prompt, launcher};
};
