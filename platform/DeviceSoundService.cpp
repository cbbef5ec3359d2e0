#include "platform/DeviceSoundService.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {

// Playing, or loading with a play asked for: either way it will be heard.
bool busy(const QSoundEffect &sound)
{
    return sound.isPlaying() || sound.status() == QSoundEffect::Loading;
}

} // namespace

DeviceSoundService::DeviceSoundService()
{
    // The first look at the outputs starts the sound system, which takes a few
    // milliseconds: done once the program runs, it is not paid by the first
    // log-in sound of a storm of them.
    QTimer::singleShot(0, &mOwner, [] { QMediaDevices::audioOutputs(); });
}

bool DeviceSoundService::hasOutputDevice()
{
    // A machine without sound reports no outputs at all.
    return !QMediaDevices::audioOutputs().isEmpty();
}

int DeviceSoundService::playing() const
{
    int count = 0;
    for (const QSoundEffect *sound : mPlayers)
        count += busy(*sound) ? 1 : 0;
    return count;
}

QSoundEffect *DeviceSoundService::newPlayer(const QString &file)
{
    if (mPlayers.size() >= kMaxPlayers) {
        mPlayers.removeIf([](const auto &entry) {
            if (busy(*entry.value()))
                return false;
            entry.value()->deleteLater();
            return true;
        });
        // Every kept sound still plays: this one is not heard over them.
        if (mPlayers.size() >= kMaxPlayers)
            return nullptr;
    }
    auto *sound = new QSoundEffect(&mOwner);
    sound->setSource(QUrl::fromLocalFile(file));
    mPlayers.insert(file, sound);
    return sound;
}

void DeviceSoundService::play(const QString &file)
{
    if (!hasOutputDevice())
        return;
    if (QSoundEffect *kept = mPlayers.value(file)) {
        if (!busy(*kept))
            kept->play();
        return;
    }
    // A new player loads its file first and plays once it has it.
    if (QSoundEffect *sound = newPlayer(file))
        sound->play();
}
