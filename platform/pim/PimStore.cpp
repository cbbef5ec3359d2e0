/*
 * Gives the base store's item handling: add() makes an empty item bound to a folder, and
 * setProperty() defers to PimItem::set. The base save() and move() write nothing and fail.
 * saveEach() hands saveAll() the indices 0 to count - 1 in order, on the calling thread.
 */
#include "platform/pim/PimStore.h"

PimItem PimStore::add(const PimFolder &folder)
{
    PimItem item;
    item.kind = folder.kind;
    item.folderId = folder.id;
    item.folderPath = folder.path;
    return item;
}

bool PimStore::setProperty(PimItem &item, const QString &property, const QVariant &value)
{
    return item.set(property, value);
}

bool PimStore::save(PimItem &)
{
    return false;
}

bool PimStore::saveAll(const std::function<std::optional<PimItem>()> &next)
{
    bool ok = true;
    while (std::optional<PimItem> item = next())
        ok = save(*item) && ok;
    return ok;
}

bool PimStore::saveEach(qsizetype count, const std::function<PimItem(qsizetype)> &itemAt)
{
    qsizetype next = 0;
    return saveAll([&]() -> std::optional<PimItem> {
        if (next == count)
            return std::nullopt;
        return itemAt(next++);
    });
}

bool PimStore::move(PimItem &, const PimFolder &)
{
    return false;
}
