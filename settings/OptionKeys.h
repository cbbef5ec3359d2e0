#pragma once

#include <QString>

#include <array>

// Where the options live in the settings store.
namespace OptionKeys {

inline const QString kOptions = QStringLiteral("Options");
inline const QString kDefFolders = QStringLiteral("DefFolders");
// The Tag of a page that holds changes not yet applied.
inline const QString kMarked = QStringLiteral("1");

// The six Outlook folder rows of section DefFolders: their keys and the stored
// form of each default.
struct FolderRow
{
    const char *key;
    const char *defaultValue;
};
inline constexpr std::array<FolderRow, 6> kFolderRows{{{"Contacts", "Contacts|"},
                                                       {"Mails", "Inbox|"},
                                                       {"Appointments", "Calendar|"},
                                                       {"Journals", "Journal|"},
                                                       {"Notes", "Note|"},
                                                       {"Tasks", "Task|"}}};

// The keys of ChkGenOpt(0..5), section Options.
inline constexpr std::array<const char *, 6> kGenOptKeys{"GenOptExit", "GenOptUser",   "GenOptAck",
                                                         "GenOptLog",  "GenPlaysound", "Startup"};

} // namespace OptionKeys
