#pragma once

#include <QtGlobal>

#include <functional>

class AppContext;
class QObject;

// The voice engine's life: made on demand, held by one chat window at a time,
// ended when no window needs it. An engine takes its time to start (a program
// loads): who needs it is told when it is ready, and the window's thread
// never waits for it.
namespace ModVoice {

using Ready = std::function<void(bool ready)>;

// Makes and prepares the engine when none runs; VoiceReady tells whether that
// worked. ready is told whether an engine can serve: at once when one runs,
// else once the start is over, and not at all once context is gone. A machine
// without a sound output gets no engine and is not ready. An engine that
// stopped answering and that nobody holds is replaced.
void InitVoice(AppContext &ctx, QObject *context, Ready ready);
// The same, for a caller that only needs VoiceReady once the start is over.
void InitVoice(AppContext &ctx);
// Runs then once no engine is starting (at once when none is), with whether
// an engine is ready.
void AfterStart(AppContext &ctx, QObject *context, Ready then);
// claim true: the window with this handle takes the free engine; claim false:
// it lets its engine go. True when done; an engine still starting is nobody's.
bool ClaimVoiceEngine(AppContext &ctx, quint64 hWnd, bool claim);
// Ends and drops the engine.
void TerminateVoiceEngine(AppContext &ctx);
// Ends the engine when nobody holds it and it is not starting for somebody.
void EndUnclaimed(AppContext &ctx);

} // namespace ModVoice
