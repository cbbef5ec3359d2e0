#pragma once

#include <QAudioDevice>

// The microphone the user chose: the sound server's default source. Qt's own
// default input is the first source the server lists, whatever the user made
// the default (a headset, say); this asks the server which one it is.
namespace SoundServerInput {

// The input device the server takes as its default; Qt's default input where
// the server cannot be asked or names none that Qt lists.
QAudioDevice Chosen();

} // namespace SoundServerInput
