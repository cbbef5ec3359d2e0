#pragma once

#include <QList>
#include <QString>

#include <functional>

class AppContext;

// The status menu of the core: "Online", the built-in states, the user's own
// status texts and "Custom", one of them checked. Indexes start at 1, as the
// menu's items do; a caption "-" is a separator line.
class StatusMenu
{
public:
    struct Entry
    {
        QString Caption;
        bool Checked = false;
    };

    explicit StatusMenu(AppContext &ctx);

    // Builds the menu from the built-in entries and the texts saved by the
    // last run (Settings/UserStatus), and checks "Online".
    void LoadStatusEntries();
    // The texts to keep for the next run: at most five, from the last entries
    // before the closing separator and "Custom", in menu order.
    QString StatusTextsToSave() const;
    // Writes them to Settings/UserStatus; part of the exit order.
    void SaveStatusEntries();

    // The index of the first entry with this caption, without regard to
    // letter case; -1 when none has it.
    int GetExistStausIndex(const QString &lNewStatus) const;

    // The user picks an entry: "Custom" opens the dialog for a new text;
    // any other entry becomes checked, is shown in the main window and is
    // announced with CST to every user, this copy included ("" for "Online").
    void SelectStatusEntry(int Index);
    void MakeOnline();
    // A status text of the user's own: an entry that already has it (in any
    // letter case) becomes checked, otherwise it is added after the earlier
    // texts, the oldest giving way once five are there. The text is then
    // shown and announced like a picked entry, in proper case. Blank texts,
    // and texts that the saved list could not hold (a comma, a line break),
    // change nothing: answers false.
    bool AddToCustomList(const QString &text);

    int count() const { return int(mnuStatusEntries.size()); }
    const Entry &entry(int index) const { return mnuStatusEntries.at(index - 1); }
    // The index of the checked entry, kept in the first entry's Tag.
    int checkedIndex() const { return mCheckedTag.toInt(); }

    // Opens the dialog for a new custom status text.
    std::function<void()> ShowCustomStatus;

private:
    AppContext &mCtx;
    QList<Entry> mnuStatusEntries;
    QString mCheckedTag;
};
