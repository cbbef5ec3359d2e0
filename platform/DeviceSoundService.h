#pragma once

#include "platform/SoundService.h"

#include <QObject>

// The machine's own sound outputs through Qt Multimedia.
class DeviceSoundService : public SoundService
{
public:
    DeviceSoundService();

    bool hasOutputDevice() override;
    void play(const QString &file) override;

private:
    // Parent of the sounds still playing; each deletes itself when it ends.
    QObject mPlaying;
};
