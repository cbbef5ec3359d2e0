#pragma once

#include "platform/SoundService.h"

#include <QStringList>

// A sound output that only remembers what it was asked to play.
class FakeSound : public SoundService
{
public:
    bool hasOutputDevice() override { return hasDevice; }
    void play(const QString &file) override { played << file; }

    bool hasDevice = true;
    QStringList played;
};
