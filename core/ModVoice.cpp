#include "core/ModVoice.h"

#include "core/AppContext.h"
#include "core/VoiceEngine.h"
#include "platform/OnDemandSound.h"
#include "platform/WaveStreamCodec.h"

namespace ModVoice {

void InitVoice(AppContext &ctx)
{
    // An engine that runs already may be held by a chat window: it stays.
    if (ctx.VoiceEngine) {
        ctx.VoiceReady = true;
        return;
    }
    ctx.VoiceReady = false;
    if (!ctx.sound().hasOutputDevice() || !ctx.CreateVoiceEngine)
        return;
    ctx.VoiceEngine = ctx.CreateVoiceEngine();
    if (!ctx.VoiceEngine || !ctx.VoiceEngine->InitVoice()) {
        ctx.VoiceEngine.reset();
        return;
    }
    if (!ctx.WaveStream) {
        ctx.WaveStream = OnDemandSound::MakeVoiceStream();
        // Without the sound library there is nothing to play a peer's voice.
        if (!ctx.WaveStream) {
            TerminateVoiceEngine(ctx);
            return;
        }
        ctx.WaveStream->InitACMCodec(WaveStreamCodec::kFormatGsm610, 0.2);
    }
    ctx.VoiceReady = true;
}

bool ClaimVoiceEngine(AppContext &ctx, quint64 hWnd, bool claim)
{
    VoiceEngine *engine = ctx.VoiceEngine.get();
    if (!engine || hWnd == 0)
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
}

} // namespace ModVoice
