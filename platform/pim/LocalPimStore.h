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

    // Contacts are vCard files (.vcf); appointments, journal entries, notes and
    // tasks iCalendar files (.ics); mails RFC 5322 files (.eml) in a Maildir,
    // written to tmp/ and renamed into new/, which marks them unread. Every
    // file gets a generated name.
    bool save(PimItem &item) override;
    // Contacts and calendar items of a batch are staged, synced once for the
    // whole batch and then put under their names (StagedFiles), so a batch
    // of thousands costs one sync, not one per item.
    bool saveAll(const std::function<std::optional<PimItem>()> &next) override;
    bool saveEach(qsizetype count, const std::function<PimItem(qsizetype)> &itemAt) override;
    bool move(PimItem &item, const PimFolder &folder) override;
    // An item file of the store read back; nothing when it is not one.
    static std::optional<PimItem> readItem(const QString &path);

    static QString kindName(PimItemKind kind);
    static std::optional<PimItemKind> kindFromName(const QString &name);

private:
    void ensureDefaultFolders();
    bool insideRoot(const QString &path) const;
    // The folder of the item made and checked; false when it may not be written.
    bool folderReady(const PimItem &item) const;
    class Batch;
    // The path of an item's file, kept when it is in the item's folder already.
    static QString fileFor(const PimItem &item);
    static QByteArray bytesOf(const PimItem &item, const QString &path);
    static std::optional<PimFolder> readFolder(const QString &directory);
    static bool writeFolder(const QString &directory, const PimFolder &folder);
    void collect(const QString &directory, const QString &parentId, int depth,
                 QList<PimFolder> &out) const;

    QString mRoot;
};
