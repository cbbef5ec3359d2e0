#pragma once

#include "platform/SoundService.h"

#include <QHash>
#include <QObject>
#include <QString>

class QSoundEffect;

// The machine's own sound outputs through Qt Multimedia.
//
// Each sound file has one player, made the first time it is asked for and
// kept: a sound asked for again while it still plays is heard once, not
// started over itself. Peers decide how often a sound is asked for (a chat
// flood into a hidden window asks for its sound with every message), and a
// player of its own for each of them would open as many streams to the sound
// server. So what this keeps grows with the different files asked for, at
// most kMaxPlayers of them (past it the idle ones go); one request costs a
// look-up, and a new file one player made.
class DeviceSoundService : public SoundService
{
public:
    static constexpr int kMaxPlayers = 8;

    DeviceSoundService();

    bool hasOutputDevice() override;
    void play(const QString &file) override;

    // Players kept, and those of them that play (or load to play) now.
    int players() const { return int(mPlayers.size()); }
    int playing() const;

private:
    // Null when every player kept still plays.
    QSoundEffect *newPlayer(const QString &file);

    QObject mOwner;
    QHash<QString, QSoundEffect *> mPlayers;
};
