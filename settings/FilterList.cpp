/*
 * Keeps a filter list as its entries in order plus a hash from each case-folded name to its
 * position, and every change keeps the two in step. Add and Store append or update one entry,
 * while Remove and RemoveSelected rebuild the hash because positions after a removed entry shift.
 * Load reads name, bar and flag lines through Add, so its checks apply to the file too, and Save
 * writes every entry back in the same form.
 */
#include "settings/FilterList.h"

#include "core/ModCommon.h"
#include "platform/DataFile.h"
#include "platform/TextLines.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QLatin1Char kFieldSeparator('|');
const QString kRefused = QStringLiteral("True");

bool HoldsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}
} // namespace

FilterList::FilterList(QString columnHeader)
    : ColumnHeader(std::move(columnHeader))
{}

void FilterList::setSelected(qsizetype index, bool selected)
{
    // An index out of range is ignored.
    if (index >= 0 && index < mItems.size())
        mItems[index].Selected = selected;
}

bool FilterList::hasSelection() const
{
    for (const ListItem &item : mItems) {
        if (item.Selected)
            return true;
    }
    return false;
}

qsizetype FilterList::Find(const QString &name) const
{
    return mIndex.value(IndexKey(name.toUpper()), -1);
}

void FilterList::Reindex()
{
    // Rebuilt from scratch after a removal, since every entry after the removed one moved down a
    // place.
    mIndex.clear();
    for (qsizetype i = 0; i < mItems.size(); ++i)
        mIndex.insert(IndexKey(mItems.at(i).Text), i);
}

bool FilterList::IsRefused(const QString &name) const
{
    const qsizetype i = Find(name);
    return i >= 0 && mItems.at(i).SubItem == kRefused;
}

bool FilterList::IsStorableName(const QString &name)
{
    return !name.isEmpty() && !name.contains(kFieldSeparator) && !HoldsLineBreak(name);
}

bool FilterList::Add(const QString &name, const QString &flag)
{
    // The flag must hold no bar or line break either, or the saved line would split into extra
    // fields or lines.
    if (!IsStorableName(name) || flag.contains(kFieldSeparator) || HoldsLineBreak(flag))
        return false;
    const QString key = IndexKey(name);
    if (IsListed(name) || mIndex.contains(key))
        return false;
    mIndex.insert(key, mItems.size());
    mItems.append(ListItem{name, flag, false});
    return true;
}

bool FilterList::Store(const QString &name, bool refuse)
{
    if (!IsStorableName(name))
        return false;
    // A refusing entry stores "True" and any other "False"; IsRefused compares with "True"
    // exactly.
    const QString flag = refuse ? kRefused : QStringLiteral("False");
    const qsizetype i = Find(name);
    if (i >= 0)
        mItems[i].SubItem = flag;
    else
        Add(name, flag);
    return true;
}

bool FilterList::Remove(const QString &name)
{
    const qsizetype i = Find(name);
    if (i < 0)
        return false;
    mItems.removeAt(i);
    Reindex();
    return true;
}

qsizetype FilterList::RemoveSelected()
{
    const qsizetype removed = mItems.removeIf([](const ListItem &item) { return item.Selected; });
    Reindex();
    return removed;
}

void FilterList::Load(const QString &path)
{
    const QString text = ModCommon::ReadFileText(path);
    // An empty or missing file returns here and leaves the list as it was.
    if (text.isEmpty())
        return;
    for (const QStringView line : TextLines::Split(text)) {
        // A repeated or empty name is left out, and the lines after it still
        // count. Fields after the flag are ignored.
        const qsizetype bar = line.indexOf(kFieldSeparator);
        if (bar < 0) {
            Add(line.toString(), QString());
            continue;
        }
        // Example: "bob@pc|True|x" gives the name "bob@pc" and the flag "True"; "bob@pc|" gives an
        // empty flag.
        const QStringView rest = line.sliced(bar + 1);
        const qsizetype flagEnd = rest.indexOf(kFieldSeparator);
        Add(line.first(bar).toString(), rest.first(flagEnd < 0 ? rest.size() : flagEnd).toString());
    }
}

bool FilterList::Save(const QString &path) const
{
    QString text;
    // Every entry is written as name, bar, flag and CR LF, so an entry loaded without a bar is
    // written back with one.
    for (const ListItem &item : mItems)
        text += item.Text + kFieldSeparator + item.SubItem + kCrLf;
    return DataFile::WriteText(path, text);
}
