#pragma once

#include <QString>

class AppContext;

// Sends a note's text to users: to one user through his chat window, to
// several through a new group conversation they are invited to.
namespace NoteSender {

enum class Result {
    Sent,      // handed to the chat or group window
    NoDetails, // the note is missing, empty or without its separator
    ToSelf,    // the one user chosen is this copy's user
    NotSent    // the user left, or no window could be opened
};

// keys: the users' addresses joined by ";". notePath: the selected note's file.
// Shows the messages of NoDetails and ToSelf itself.
Result SendNoteToUsers(AppContext &ctx, const QString &keys, const QString &notePath);

} // namespace NoteSender
