#pragma once

#include "platform/SoundService.h"
#include "platform/VoiceStream.h"

#include <QObject>
#include <QStringList>

#include <memory>

// The main program's way to the sound library, which it does not link (see
// SoundModule): loaded the first time it is needed.
namespace OnDemandSound {

// The sound component of voice chat; nullptr, with a warning that says why,
// when the sound library cannot be loaded.
std::unique_ptr<VoiceStream> MakeVoiceStream();

} // namespace OnDemandSound

// The machine's sound outputs, from the sound library. The library loads on
// a pool thread a moment after this is made, once the start is over and the
// first window has been drawn, and the outputs are looked at on the window's
// thread once it is in. A sound asked for before that starts the load at
// once and is played as soon as the library is in: the window's thread never
// waits for the library's files (a log-in storm right after the start plays
// its first sound a few milliseconds late instead). Asked whether there is an
// output device before that, it loads at once, or waits for the load under
// way. Without the library there is no output device.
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
    void loadInBackground();
    void loaded();

    QObject mLoadTurn;
    std::unique_ptr<SoundService> mDevice;
    bool mTried = false;
    bool mLoading = false;
    // Sounds asked for while the library was loading, in order, each once:
    // a log-in storm in the first second waits as a file or two.
    QStringList mWaiting;
};
