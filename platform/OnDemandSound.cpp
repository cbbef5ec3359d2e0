#include "platform/OnDemandSound.h"

#include "platform/OnDemandLibrary.h"
#include "platform/SoundModule.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <utility>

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

namespace {

using MakeService = decltype(&velmora_sound_make_service);

// Loads the library the first time it is called, from whichever thread; a
// second caller meanwhile waits for the first.
MakeService serviceMaker()
{
    static const auto make = OnDemandLibrary::resolveAs<MakeService>(
        SoundModule::kName, SoundModule::kMakeService, kAnchor);
    return make;
}

} // namespace

OnDemandSoundService::OnDemandSoundService()
{
    QTimer::singleShot(kLoadAfterMs, &mLoadTurn, [this] { loadInBackground(); });
}

OnDemandSoundService::~OnDemandSoundService() = default;

void OnDemandSoundService::loadInBackground()
{
    if (mTried || mLoading)
        return;
    mLoading = true;
    // The load's end is told to the window's thread through the turn object,
    // which goes with this service: a load that ends after it is told no one.
    const QPointer<QObject> turn(&mLoadTurn);
    QThreadPool::globalInstance()->start([turn, self = this] {
        serviceMaker();
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [turn, self] {
                    if (turn)
                        self->loaded();
                },
                Qt::QueuedConnection);
    });
}

void OnDemandSoundService::loaded()
{
    mLoading = false;
    device();
}

SoundService *OnDemandSoundService::device()
{
    if (!mTried) {
        mTried = true;
        if (const MakeService make = serviceMaker())
            mDevice.reset(make());
        // What was asked for while the library loaded goes first, whoever
        // made the outputs.
        const QStringList waiting = std::exchange(mWaiting, {});
        for (const QString &file : waiting) {
            if (mDevice)
                mDevice->play(file);
        }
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
    if (mTried) {
        if (mDevice)
            mDevice->play(file);
        return;
    }
    // A sound asked for again before the library is in is heard once.
    if (!mWaiting.contains(file))
        mWaiting.append(file);
    loadInBackground();
}
