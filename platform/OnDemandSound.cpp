#include "platform/OnDemandSound.h"

#include "platform/OnDemandLibrary.h"
#include "platform/SoundModule.h"

#include <QTimer>

// The library's own folder is where its module lies.
namespace {
const void *const kAnchor = reinterpret_cast<const void *>(&OnDemandSound::MakeVoiceStream);
} // namespace

namespace OnDemandSound {

std::unique_ptr<VoiceStream> MakeVoiceStream()
{
    static const auto make = OnDemandLibrary::resolveAs<decltype(&velmora_sound_make_voice_stream)>(
        SoundModule::kName, SoundModule::kMakeVoiceStream, kAnchor);
    return std::unique_ptr<VoiceStream>(make ? make() : nullptr);
}

} // namespace OnDemandSound

OnDemandSoundService::OnDemandSoundService()
{
    QTimer::singleShot(kLoadAfterMs, &mLoadTurn, [this] { device(); });
}

OnDemandSoundService::~OnDemandSoundService() = default;

SoundService *OnDemandSoundService::device()
{
    if (!mTried) {
        mTried = true;
        static const auto make = OnDemandLibrary::resolveAs<decltype(&velmora_sound_make_service)>(
            SoundModule::kName, SoundModule::kMakeService, kAnchor);
        if (make)
            mDevice.reset(make());
    }
    return mDevice.get();
}

bool OnDemandSoundService::hasOutputDevice()
{
    SoundService *sound = device();
    return sound && sound->hasOutputDevice();
}

void OnDemandSoundService::play(const QString &file)
{
    if (SoundService *sound = device())
        sound->play(file);
}
