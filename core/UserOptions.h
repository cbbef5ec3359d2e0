#pragma once

#include <QString>

#include <functional>

// The boxes of the general options (ChkGenOpt), by index.
namespace GenOpt {
enum : int {
    AskOnExit = 0,
    LogInPopups = 1,
    AcknowledgeSealed = 2,
    KeepChatLog = 3,
    PlaySounds = 4,
    StartWithDesktop = 5,
};
} // namespace GenOpt

// The options as the core reads them. The options form of the settings layer
// keeps and edits them; the core sees only what it reads at start-up and what
// it asks of every record.
class UserOptions
{
public:
    virtual ~UserOptions() = default;

    // Reads every option from the settings store and the two filter files.
    virtual void Form_Load() = 0;

    // Filter queries that answer for the whole program. Names are compared
    // in upper case without regard to letter case; only the flag "True"
    // refuses.
    virtual bool IsFilterUser(const QString &pName, const QString &pGroupName) const = 0;
    virtual bool AllowIncomingMsg(const QString &puserData, const QString &pGroupName) const = 0;
    virtual bool AllowAddCollection(const QString &pName, const QString &pGroupName) const = 0;

    // The committed department (the Tag of cboGrps); "" before one was chosen.
    virtual QString CommittedGroup() const = 0;
    virtual void SetCommittedGroup(const QString &group) = 0;
    // The display name (txtDispName), the gender text (cboGender) and the
    // temporary folder (txtTempFolder).
    virtual QString DisplayName() const = 0;
    virtual QString GenderText() const = 0;
    virtual QString TempFolder() const = 0;
    // True while the box ChkGenOpt(index) is ticked; index is one of GenOpt.
    virtual bool GeneralOption(int index) const = 0;
    // True while the Outlook add-in is switched on (chkPlugIn).
    virtual bool PlugInChecked() const = 0;
    // True while idle detection is on (chkIdle), and its period in seconds.
    virtual bool IdleChecked() const = 0;
    virtual qint64 IdleThresholdSeconds() const = 0;

    // Rebuilds the user list so that changed filter lists take effect; the
    // core form's refresh command.
    std::function<void()> RefreshUserList;
};
