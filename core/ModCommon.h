#pragma once

#include "platform/pim/PimFolder.h"

#include <QString>

#include <optional>

class Launcher;
class PimStore;
class QComboBox;
class QKeyEvent;
class QPoint;
class QWidget;

// Small helpers the whole program shares. They keep no state.
namespace ModCommon {

// folder + name, with exactly one separator between them.
QString JoinPath(const QString &folder, const QString &name);
// The folder of the store that the entry id names; nothing when the id is
// empty or names no folder any more.
std::optional<PimFolder> GetOutlookFolder(PimStore &store, const QString &entryId);
// First character upper case, the rest lower case.
QString ProperCase(const QString &s);
// Removes every CR LF pair at the end, then every CR LF pair at the start.
QString TrimCrLf(const QString &text);
// "F2" … "F12" for those function keys (a Qt::Key), "" for any other key.
QString FunctionKeyName(int key);

// True when the file exists and holds at least one byte.
bool FileExists(const QString &path);
// The whole file as Windows-1252 text, with what 1252 lacks read back from
// "&#N;" (Cp1252Kept); "" when missing or empty.
QString ReadFileText(const QString &path);
// The clipboard's text without surrounding spaces and without one final CR LF.
QString GetClipboardText();
// The clipboard rule on a given text.
QString CleanClipboardText(const QString &text);

// Lets a frameless window follow the mouse, as if its title bar had been
// grabbed, once the pointer moves with the button held (see WindowDrag);
// pressedAt is where the press was, on the screen.
void DragForm(QWidget *form, const QPoint &pressedAt);
// Brings a window to the front without moving or resizing it.
void SetWindowZOrder(QWidget *form);
// Opens a web address or document in its program, or starts a program.
// Never through a shell.
bool ShellOpen(Launcher &launcher, const QString &path);
// Type-ahead completion of an editable combo box for one typed character.
void AutoCompleteCombo(QComboBox *cbo, QChar typed);
// Runs AutoCompleteCombo for a printable key ("!" to "~"); true when the key was used.
bool TypeAhead(QComboBox *cbo, const QKeyEvent *key);

} // namespace ModCommon
