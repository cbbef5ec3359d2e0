#pragma once

#include <QString>

// What a closing chat window does, decided from why it closes ("" for the
// user's own close, "End" at exit, "Logout" when the peer left), whether it
// is visible, whether its peer is live and whether conversations are logged.
struct ChatClosePlan
{
    // The window goes; otherwise the unload is refused and it stays.
    bool closes = false;
    // The window stays open in its offline state (MakeOnline with False).
    bool goesOffline = false;
    // The window leaves the registry of chat windows under its peer's key.
    bool unregisters = false;
    // The conversation is hidden, written to the day's log and cleared.
    bool writesLog = false;
};

ChatClosePlan CloseWindowCheck(const QString &tag, bool visible, bool connected, bool logging);
