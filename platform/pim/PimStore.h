#pragma once

#include "platform/pim/PimFolder.h"
#include "platform/pim/PimItem.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The personal-information store that received items go into.
class PimStore
{
public:
    virtual ~PimStore() = default;

    // Every folder, parents before their subfolders.
    virtual QList<PimFolder> listFolders() = 0;
    virtual std::optional<PimFolder> folderFromId(const QString &id) = 0;
    // The standard folder of a kind; made when it is missing.
    virtual std::optional<PimFolder> defaultFolder(PimItemKind kind) = 0;
    // Lets the user choose a folder; nothing when the user cancels or the
    // store cannot be read.
    virtual std::optional<PimFolder> pickFolder(QWidget *owner) = 0;

    // Items. A new item of the folder's kind, bound for that folder; it is
    // kept nowhere until it is saved or moved.
    virtual PimItem add(const PimFolder &folder);
    // False, and the item unchanged, when the value does not convert to the
    // property's type.
    virtual bool setProperty(PimItem &item, const QString &property, const QVariant &value);
    // Writes the item into its folder; false when it could not be written.
    virtual bool save(PimItem &item);
    // Writes every item that next() gives, until it gives nothing, each into
    // its folder, as one batch: a store may make them durable together.
    // False when any could not be written; the others are still written.
    virtual bool saveAll(const std::function<std::optional<PimItem>()> &next);
    // The same for count items that itemAt(0) to itemAt(count - 1) make; a
    // store may call itemAt on several threads at once, once for each index.
    virtual bool saveEach(qsizetype count, const std::function<PimItem(qsizetype)> &itemAt);
    // Writes the item into the folder (which may be its own) and takes it
    // out of the one it was saved in; false when it could not be written.
    virtual bool move(PimItem &item, const PimFolder &folder);
};
