#pragma once

#include "platform/pim/PimStore.h"

// The store on disk: a folder is a directory that holds a ".velmora-folder"
// file naming its id, its kind and its name; its subfolders are directories
// inside it. The six standard folders sit at the top and are made the first
// time the store is used. Ids are only ever looked up among the folders
// found, never joined into a path, and links are not followed, so nothing
// outside the root is reached.
class LocalPimStore : public PimStore
{
public:
    explicit LocalPimStore(QString root);

    const QString &root() const { return mRoot; }

    QList<PimFolder> listFolders() override;
    std::optional<PimFolder> folderFromId(const QString &id) override;
    std::optional<PimFolder> defaultFolder(PimItemKind kind) override;
    std::optional<PimFolder> pickFolder(QWidget *owner) override;

    static QString kindName(PimItemKind kind);
    static std::optional<PimItemKind> kindFromName(const QString &name);

private:
    void ensureDefaultFolders();
    static std::optional<PimFolder> readFolder(const QString &directory);
    static bool writeFolder(const QString &directory, const PimFolder &folder);
    void collect(const QString &directory, const QString &parentId, int depth,
                 QList<PimFolder> &out) const;

    QString mRoot;
};
