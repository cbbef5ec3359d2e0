#pragma once

#include <QString>

// Plays notification sounds and says whether the machine has a sound output.
class SoundService
{
public:
    virtual ~SoundService() = default;
    // True when at least one output device exists.
    virtual bool hasOutputDevice() = 0;
    // Plays a wave file in the background; returns at once. Nothing happens
    // without an output device or when the file cannot be played.
    virtual void play(const QString &file) = 0;
};
