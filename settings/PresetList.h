#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The preset messages: a short text bound to a shortcut key, sent at once
// when its instant value is "Yes" and put into the typing box otherwise.
// The shortcut is the key of a row; every look-up goes by it.
//
// On disk one line per row, message "|" shortcut "|" instant, in
// Windows-1252, each line ended by CR LF, in the order of the list.
//
// A row per shortcut, so as many as the shortcut keys the dialog offers
// (ShortcutKeys, 51): a look-up walks them, which a key press or a row typed
// in can afford. A file made by hand with more rows reads them all.
class PresetList
{
public:
    struct ListItem
    {
        QString Text;     // the message
        QString Shortcut; // the key, shown again in the "Shortcut" column
        QString Instant;  // "Yes", "No", or "False" when none was chosen
        QString Index;    // the entry of the preset menu that shows the row
        bool Selected = false;
    };

    // The 51 shortcut texts, in the order the shortcut list offers them.
    static QStringList ShortcutKeys();
    // A message the file can hold: no "|" and no line break.
    static bool IsStorableMessage(const QString &text);
    // Widths of the "Preset Messages", "Shortcut" and "Instant" columns in
    // twips; narrower once the list needs its scroll bar.
    static std::array<int, 3> ColumnWidths(qsizetype rows);

    qsizetype count() const { return mItems.size(); }
    bool isEmpty() const { return mItems.isEmpty(); }
    const ListItem &item(qsizetype position) const { return mItems.at(position); }
    ListItem &item(qsizetype position) { return mItems[position]; }
    // Position of the row with that shortcut; -1 when there is none.
    qsizetype Find(const QString &key) const;
    bool IsShortcutExists(const QString &key) const { return Find(key) >= 0; }

    // The row the list's cursor stands on (-1: none), and the selection.
    qsizetype SelectedItem = -1;
    void Select(qsizetype position);
    void setSelected(qsizetype position, bool selected);
    bool hasSelection() const;

    // Adds a row at a position (count() appends); false for a shortcut
    // already bound.
    bool Insert(qsizetype position, const ListItem &item);
    void RemoveAt(qsizetype position);

    // Appends the rows of a file. Stops at the first line with fewer than
    // three fields or with a shortcut already listed; the rows before it stay.
    void Load(const QString &path);
    // Rewrites the whole file; false when it could not be written.
    bool Save(const QString &path) const;

private:
    QList<ListItem> mItems;
};
