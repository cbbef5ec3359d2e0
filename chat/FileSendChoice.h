#pragma once

#include <QString>
#include <QStringList>

class PromptService;

// The files a user chose (by dialog or by dropping) to send to a peer, as the
// transfer requests the send windows read: "File^" name "^" folder, the folder
// being the path before the last separator ("" for a file at the root).
struct FileSendChoice
{
    // One request per file, in the order chosen.
    QStringList requests;
    // Names the transfer request cannot carry (they hold "^"): not sent.
    QStringList refused;
    // True when the chosen names together pass what one choice may hold;
    // then nothing is sent.
    bool tooLong = false;

    // What a dialog or a drop of these full paths sends. Empty paths are skipped.
    static FileSendChoice From(const QStringList &paths);

    // Tells the user when the choice is too long to send; true then.
    bool RefuseTooLong(PromptService &prompt) const;

    // The names of one choice, joined as the file dialog returns them, may
    // hold this many characters.
    static constexpr int MaxNamesLength = 16000;
};
