#include "core/ModVoice.h"

#include "core/AppContext.h"
#include "core/VoiceEngine.h"
#include "platform/OnDemandSound.h"
#include "platform/WaveStreamCodec.h"

namespace ModVoice {

namespace {

// An engine is made and has not answered its start yet.
bool starting(const AppContext &ctx)
{
    return ctx.VoiceStarting && ctx.VoiceEngine;
}

// Tells those who waited for the start of engine whether it is ready.
void tellWaiting(AppContext &ctx, const ::VoiceEngine *engine, bool ready)
{
    const auto waiting = std::exchange(ctx.VoiceWaiting, {});
    bool anybody = false;
    for (const auto &[context, told] : waiting) {
        if (!context)
            continue;
        anybody = true;
        // One told before ended the engine it took or refused: the others
        // have an engine started anew, as they would have asking after him.
        if (ready && ctx.VoiceEngine.get() != engine)
            InitVoice(ctx, context, told);
        else if (told)
            told(ready);
    }
    // Whoever asked for it has gone: an engine nobody asked for does not run.
    if (ready && !anybody)
        EndUnclaimed(ctx);
}

void started(AppContext &ctx, const ::VoiceEngine *engine, bool ready)
{
    // An engine dropped meanwhile (the exit) tells nobody.
    if (ctx.VoiceEngine.get() != engine)
        return;
    ctx.VoiceStarting = false;
    if (ready && !ctx.WaveStream) {
        ctx.WaveStream = OnDemandSound::MakeVoiceStream();
        // Without the sound library there is nothing to play a peer's voice.
        if (ctx.WaveStream)
            ctx.WaveStream->InitACMCodec(WaveStreamCodec::kFormatGsm610, 0.2);
        ready = ctx.WaveStream != nullptr;
        if (!ready)
            ctx.VoiceEngine->TerminateVoice();
    }
    if (!ready)
        ctx.VoiceEngine.reset();
    ctx.VoiceReady = ready;
    tellWaiting(ctx, engine, ready);
}

} // namespace

void InitVoice(AppContext &ctx, QObject *context, Ready ready)
{
    // An engine that stopped answering serves nobody: unless a window holds
    // it (and ends it), the next start replaces it.
    if (ctx.VoiceEngine && !starting(ctx) && ctx.VoiceEngine->failed() &&
        ctx.VoiceEngine->ChatHandle() == 0)
        TerminateVoiceEngine(ctx);
    // An engine that runs already may be held by a chat window: it stays.
    if (ctx.VoiceEngine && !starting(ctx)) {
        ctx.VoiceReady = true;
        if (ready)
            ready(true);
        return;
    }
    ctx.VoiceWaiting.append({context, std::move(ready)});
    if (starting(ctx))
        return;
    ctx.VoiceReady = false;
    if (ctx.sound().hasOutputDevice() && ctx.CreateVoiceEngine)
        ctx.VoiceEngine = ctx.CreateVoiceEngine();
    if (!ctx.VoiceEngine) {
        tellWaiting(ctx, nullptr, false);
        return;
    }
    ctx.VoiceStarting = true;
    ::VoiceEngine *engine = ctx.VoiceEngine.get();
    // Told at once by an engine that knows at once; nothing may follow here.
    engine->InitVoice([&ctx, engine](bool ok) { started(ctx, engine, ok); });
}

void InitVoice(AppContext &ctx)
{
    InitVoice(ctx, &ctx.lifetime(), {});
}

void AfterStart(AppContext &ctx, QObject *context, Ready then)
{
    if (starting(ctx))
        ctx.VoiceWaiting.append({context, std::move(then)});
    else
        then(ctx.VoiceEngine && ctx.VoiceReady);
}

bool ClaimVoiceEngine(AppContext &ctx, quint64 hWnd, bool claim)
{
    ::VoiceEngine *engine = ctx.VoiceEngine.get();
    if (!engine || hWnd == 0 || starting(ctx))
        return false;
    if (claim) {
        if (engine->ChatHandle() != 0)
            return false;
        engine->setChatHandle(hWnd);
        return true;
    }
    if (engine->ChatHandle() != hWnd)
        return false;
    engine->setChatHandle(0);
    return true;
}

void TerminateVoiceEngine(AppContext &ctx)
{
    if (!ctx.VoiceEngine)
        return;
    ctx.VoiceEngine->TerminateVoice();
    ctx.VoiceEngine.reset();
    ctx.VoiceStarting = false;
}

void EndUnclaimed(AppContext &ctx)
{
    if (ctx.VoiceEngine && !starting(ctx) && ctx.VoiceEngine->ChatHandle() == 0)
        TerminateVoiceEngine(ctx);
}

} // namespace ModVoice
