/*
 * Keeps the preset rows in order, with a cursor position and per-row selection flags, and reads
 * and writes them as "|"-separated lines. Insert refuses a shortcut already bound, so Load, which
 * appends through Insert, stops at the first repeat. RemoveAt shifts SelectedItem so that it keeps
 * naming the same row.
 */
#include "settings/PresetList.h"

#include "core/ModCommon.h"
#include "platform/DataFile.h"
#include "platform/TextLines.h"

namespace {
const QLatin1Char kPresetFieldSeparator('|');
} // namespace

QStringList PresetList::ShortcutKeys()
{
    QStringList keys;
    // There are 17 letters with Ctrl, then F2 to F12 for each of the three prefixes (33), then
    // Alt+Bksp: 17 + 33 + 1 = 51 keys.
    for (const QChar letter : QStringLiteral("DEFGHJKLMNOPQRTWY"))
        keys << QStringLiteral("Ctrl+") + letter;
    for (const QString &prefix : {QString(), QStringLiteral("Ctrl+"), QStringLiteral("Shift+")}) {
        for (int n = 2; n <= 12; ++n)
            keys << prefix + QLatin1Char('F') + QString::number(n);
    }
    keys << QStringLiteral("Alt+Bksp");
    return keys;
}

bool PresetList::IsStorableMessage(const QString &text)
{
    return !text.contains(kPresetFieldSeparator) && !text.contains(QLatin1Char('\r')) &&
           !text.contains(QLatin1Char('\n'));
}

std::array<int, 3> PresetList::ColumnWidths(qsizetype rows)
{
    // Example: 14 rows take the wider widths, and 15 or more rows take the narrower ones.
    if (rows < 15)
        return {2250, 1000, 1000};
    return {2160, 900, 945};
}

qsizetype PresetList::Find(const QString &key) const
{
    for (qsizetype i = 0; i < mItems.size(); ++i) {
        if (mItems.at(i).Shortcut == key)
            return i;
    }
    return -1;
}

void PresetList::Select(qsizetype position)
{
    for (ListItem &item : mItems)
        item.Selected = false;
    // An out-of-range position, such as -1 or count(), leaves no cursor and no row flagged.
    SelectedItem = position >= 0 && position < mItems.size() ? position : -1;
    if (SelectedItem >= 0)
        mItems[SelectedItem].Selected = true;
}

void PresetList::setSelected(qsizetype position, bool selected)
{
    if (position >= 0 && position < mItems.size())
        mItems[position].Selected = selected;
}

bool PresetList::hasSelection() const
{
    return std::any_of(mItems.cbegin(), mItems.cend(),
                       [](const ListItem &item) { return item.Selected; });
}

bool PresetList::Insert(qsizetype position, const ListItem &item)
{
    if (IsShortcutExists(item.Shortcut))
        return false;
    // qBound clamps the position into 0..size. On a 5-row list, -3 inserts at the front and 99
    // appends.
    mItems.insert(qBound(qsizetype(0), position, mItems.size()), item);
    return true;
}

void PresetList::RemoveAt(qsizetype position)
{
    if (position < 0 || position >= mItems.size())
        return;
    mItems.removeAt(position);
    // Example: with the cursor on 4, removing row 2 moves it to 3, still the same row. Removing
    // row 4 itself clears it.
    if (SelectedItem == position)
        SelectedItem = -1;
    else if (SelectedItem > position)
        --SelectedItem;
}

void PresetList::Load(const QString &path)
{
    const QString text = ModCommon::ReadFileText(path);
    for (const QStringView line : TextLines::Split(text)) {
        // Blank lines are skipped rather than ending the read.
        if (line.isEmpty())
            continue;
        const QList<QStringView> fields = line.split(kPresetFieldSeparator);
        if (fields.size() < 3)
            return;
        // Fields past the third are ignored. Index starts empty until
        // PresetMenu::LoadPresetMessages numbers the row.
        const ListItem item{fields.at(0).toString(), fields.at(1).toString(),
                            fields.at(2).toString(), QString(), false};
        if (!Insert(mItems.size(), item))
            return;
    }
}

bool PresetList::Save(const QString &path) const
{
    QString text;
    // Rows are written in list order, so a later Load rebuilds the same order.
    for (const ListItem &item : mItems)
        text += item.Text + kPresetFieldSeparator + item.Shortcut + kPresetFieldSeparator +
                item.Instant + QStringLiteral("\r\n");
    return DataFile::WriteText(path, text);
}
