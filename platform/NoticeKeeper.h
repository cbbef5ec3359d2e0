#pragma once

#include "platform/ExitNoticeFile.h"
#include "platform/PromptService.h"

#include <QDeadlineTimer>
#include <QStringList>

#include <optional>

#include <functional>

class SettingsStore;

// Hands notices and questions on to the prompt that shows them, except while
// the program exits: its windows are going and its event loop is about to end,
// so a message box then would never be read. During the exit a notice is
// written to the error output and kept for the next start, which shows it
// once. It is kept in room taken at start beside the settings, so that an exit
// on a full disk still leaves its notices; the settings hold it where that
// room is missing. A question asked during the exit is treated the
// same way and answered No (or Cancel, or Ok where that is the only button).
// A notice that cannot be kept in the room (a home turned read-only, whose
// settings will not take it either) is said at once, in a box that closes
// itself: each stays up kExitBox at most, and all of one exit kExitBoxes.
//
// What is kept does not grow with the notices or the exits: the room's
// fixed size (ExitNoticeFile::kRoom), then a few settings keys; past both a
// notice is only written to the error output (and the journal). The next
// start takes all of it and blanks the room. A notice costs one synced write
// into the room while it has space, a settings write past it, a line after.
class NoticeKeeper : public PromptService
{
public:
    // Takes one line of text; the program's writes it to standard error.
    using ErrorOutput = std::function<void(const QString &line)>;
    static constexpr std::chrono::milliseconds kExitBoxes{10000};
    static constexpr std::chrono::milliseconds kExitBox{4000}; // each of them

    // errorOutput may be empty: lines then go to standard error.
    NoticeKeeper(PromptService &shown, SettingsStore &store, ErrorOutput errorOutput);

    void setExiting(bool exiting)
    {
        mExiting = exiting;
        mExitBoxes.reset();
    }
    bool isExiting() const { return mExiting; }

    // The notices an earlier exit kept, oldest first; they leave the store.
    QStringList TakeKept();
    // Writes a failure nobody can be shown to the error output.
    void ReportError(const QString &text);

    // A write to the user's files failed (error says why) or succeeded. The
    // first failure is shown, so that a home that cannot be written (a disk
    // remounted read-only) is said while the user can still act; the ones
    // after it are not, until a write has succeeded again.
    void WriteFailed(const QString &error);
    void WriteSucceeded() { mWriteProblemTold = false; }
    // The user has already been told that his files cannot be written.
    void WriteProblemTold() { mWriteProblemTold = true; }

    void notify(const QString &text, const QString &title, Icon icon) override;
    Answer ask(const QString &text, const QString &title, Buttons buttons, Icon icon) override;
    Answer ask(const QString &text, const QString &title, Buttons buttons, Icon icon,
               Answer byDefault) override;
    void askLater(const QString &text, const QString &title, Buttons buttons, Icon icon,
                  Callback answered) override;
    void summarize(const QString &text, const QString &title) override;

private:
    void Keep(const QString &text);

    PromptService &mShown;
    SettingsStore &mStore;
    ErrorOutput mErrorOutput;
    ExitNoticeFile mRoom;
    bool mExiting = false;
    std::optional<QDeadlineTimer> mExitBoxes; // from the first box of the exit
    bool mWriteProblemTold = false;
};
