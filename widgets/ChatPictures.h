#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The chat window's own artwork, drawn in code so that no picture file ships:
// the tool-bar buttons ("BOLD", "ITALIC", "UNDERLINE", "COLOR", "EMOTION",
// "PRESETMSG", "FONT", "VOICEON", "VOICEOFF", "VOICEDIS", "HANDSON",
// "HANDSOFF", "SPEAKON", "SPEAKOFF", "SPEAKDIS", "SENDFILE"), the caption
// buttons ("CLOSE", "CLOSEOVER", "MIN", "MINOVER"), the send button
// ("SENDBUTTON") and the cover of a sealed message ("SEAL").
namespace ChatPictures {

// The picture under key at the given size; an empty picture for an unknown key.
QPixmap GetPicture(const QString &key, const QSize &size);

// The frame pieces of the window design: "TOP", "TOPCORNER", "SIDE",
// "BOTTOM", "STRIP", "TOOLBAR".
QPixmap FramePiece(const QString &piece, const QSize &size);

} // namespace ChatPictures
