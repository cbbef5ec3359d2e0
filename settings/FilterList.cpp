#include "settings/FilterList.h"

#include "core/ModCommon.h"
#include "platform/Cp1252.h"

#include <QSaveFile>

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
    const QString wanted = name.toUpper();
    for (qsizetype i = 0; i < mItems.size(); ++i) {
        if (mItems.at(i).Text.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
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
    if (!IsStorableName(name) || flag.contains(kFieldSeparator) || HoldsLineBreak(flag))
        return false;
    if (IsListed(name))
        return false;
    mItems.append(ListItem{name, flag, false});
    return true;
}

bool FilterList::Store(const QString &name, bool refuse)
{
    if (!IsStorableName(name))
        return false;
    const QString flag = refuse ? kRefused : QStringLiteral("False");
    const qsizetype i = Find(name);
    if (i >= 0)
        mItems[i].SubItem = flag;
    else
        mItems.append(ListItem{name, flag, false});
    return true;
}

bool FilterList::Remove(const QString &name)
{
    const qsizetype i = Find(name);
    if (i < 0)
        return false;
    mItems.removeAt(i);
    return true;
}

qsizetype FilterList::RemoveSelected()
{
    return mItems.removeIf([](const ListItem &item) { return item.Selected; });
}

void FilterList::Load(const QString &path)
{
    const QString text = ModCommon::ReadFileText(path);
    if (text.isEmpty())
        return;
    for (const QString &line : text.split(kCrLf)) {
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(kFieldSeparator);
        // A line without a flag is damaged; like a repeated name, it is left
        // out so that the lines after it still count.
        if (fields.size() < 2)
            continue;
        Add(fields.at(0), fields.at(1));
    }
}

bool FilterList::Save(const QString &path) const
{
    QString text;
    for (const ListItem &item : mItems)
        text += item.Text + kFieldSeparator + item.SubItem + kCrLf;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Cp1252::fromUnicode(text);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}
