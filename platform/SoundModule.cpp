/*
 * Implements the sound library's two C entry points, each returning a newly made object that the
 * caller must delete.
 */
#include "platform/SoundModule.h"

#include "platform/DeviceSoundService.h"
#include "platform/WaveStream.h"

SoundService *velmora_sound_make_service()
{
    return new DeviceSoundService;
}

VoiceStream *velmora_sound_make_voice_stream()
{
    return new WaveStream;
}
