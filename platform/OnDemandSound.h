#pragma once

#include "platform/SoundService.h"
#include "platform/VoiceStream.h"

#include <QObject>

#include <memory>

// The main program's way to the sound library, which it does not link (see
// SoundModule): loaded the first time it is needed.
namespace OnDemandSound {

// The sound component of voice chat; nullptr, with a warning that says why,
// when the sound library cannot be loaded.
std::unique_ptr<VoiceStream> MakeVoiceStream();

} // namespace OnDemandSound

// The machine's sound outputs, from the sound library. The library loads a
// moment after this is made, once the start is over and the first window has
// been drawn, and the outputs' first look starts the sound system then: a
// start pays for neither, nor does the first log-in sound of a storm. Asked
// before that, it loads at once. Without the library there is no output
// device.
class OnDemandSoundService : public SoundService
{
public:
    OnDemandSoundService();
    ~OnDemandSoundService() override;

    bool hasOutputDevice() override;
    void play(const QString &file) override;

private:
    static constexpr int kLoadAfterMs = 1000;

    SoundService *device();

    QObject mLoadTurn;
    std::unique_ptr<SoundService> mDevice;
    bool mTried = false;
};
