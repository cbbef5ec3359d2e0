#pragma once

#include <QtGlobal>

class AppContext;

// The voice engine's life: made on demand, held by one chat window at a time,
// ended when no window needs it.
namespace ModVoice {

// Makes and prepares the engine; VoiceReady tells whether that worked. A
// machine without a sound output gets no engine and is not ready.
void InitVoice(AppContext &ctx);
// claim true: the window with this handle takes the free engine; claim false:
// it lets its engine go. True when done.
bool ClaimVoiceEngine(AppContext &ctx, quint64 hWnd, bool claim);
// Ends and drops the engine.
void TerminateVoiceEngine(AppContext &ctx);

} // namespace ModVoice
