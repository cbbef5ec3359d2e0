#pragma once

#include <QMap>
#include <QString>

#include <functional>

class PresetList;
class QMenu;

// The entries of the preset menu that every conversation window pops up, by
// their index. Entry 0 is always there with no caption and is never a preset.
// A new entry takes the highest index plus one, so an entry keeps its index
// for its whole life and a row of the preset list names its entry by it.
class PresetMenu
{
public:
    // Gets the shortcut and "message|instant" of the preset picked.
    using PresetHandler = std::function<void(const QString &key, const QString &message)>;

    PresetMenu();

    // "message (shortcut)", the caption of a preset's entry.
    static QString CaptionFor(const QString &message, const QString &shortcut);
    // The shortcut a caption names: the text after its last "(", without ")".
    static QString ShortcutOfCaption(const QString &caption);

    // One entry per row, in list order from index 1; each row learns its index.
    void LoadPresetMessages(PresetList &list);
    int HighestIndex() const { return mEntries.lastKey(); }
    void Load(int index, const QString &caption) { mEntries.insert(index, caption); }
    void Unload(int index);
    bool SetCaption(int index, const QString &caption);
    QString Caption(int index) const { return mEntries.value(index); }
    bool IsLoaded(int index) const { return mEntries.contains(index); }
    // False while the menu holds only its empty entry 0.
    bool IsPresetMsgsAvl() const;

    // Adds the preset entries, the separator (only when presets exist) and
    // "&Settings" to a conversation window's preset menu. Picking an entry looks
    // its shortcut up in the list at that moment; a shortcut no longer listed
    // does nothing.
    void Populate(QMenu &menu, const PresetList &list, const PresetHandler &process,
                  const std::function<void()> &openSettings) const;

private:
    QMap<int, QString> mEntries;
};
