#include "platform/DeviceSoundService.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

DeviceSoundService::DeviceSoundService()
{
    // The first look at the outputs starts the sound system, which takes a few
    // milliseconds: done once the program runs, it is not paid by the first
    // log-in sound of a storm of them.
    QTimer::singleShot(0, &mPlaying, [] { QMediaDevices::audioOutputs(); });
}

bool DeviceSoundService::hasOutputDevice()
{
    // A machine without sound reports no outputs at all.
    return !QMediaDevices::audioOutputs().isEmpty();
}

void DeviceSoundService::play(const QString &file)
{
    if (!hasOutputDevice())
        return;
    auto *sound = new QSoundEffect(&mPlaying);
    // Each sound goes when it has played out or could not be loaded.
    QObject::connect(sound, &QSoundEffect::playingChanged, sound, [sound] {
        if (!sound->isPlaying())
            sound->deleteLater();
    });
    QObject::connect(sound, &QSoundEffect::statusChanged, sound, [sound] {
        if (sound->status() == QSoundEffect::Error)
            sound->deleteLater();
    });
    sound->setSource(QUrl::fromLocalFile(file));
    sound->play();
}
