#pragma once

class SoundService;
class VoiceStream;

// The sound library (Qt Multimedia, the sound server's client, GSM) is the
// largest load of a start after Qt's own: the main program loads it a second
// after its start, or when a sound or voice chat is asked for before that
// (see OnDemandSound), through these entry points. Velvox and the tests link it as any library.
namespace SoundModule {
inline constexpr const char *kName = "velmora_sound";
inline constexpr const char *kMakeService = "velmora_sound_make_service";
inline constexpr const char *kMakeVoiceStream = "velmora_sound_make_voice_stream";
} // namespace SoundModule

extern "C" {
// The machine's own sound outputs; the caller owns it.
SoundService *velmora_sound_make_service();
// The sound component of voice chat; the caller owns it.
VoiceStream *velmora_sound_make_voice_stream();
}
