/*
 * Keeps a PimStore in memory for tests. folders is a plain list that the constructor fills and a
 * test may change, and each lookup scans it in list order. save and move never touch a disk: they
 * append a copy of the item to items and a line to finishes, or return false when fails is set,
 * leaving both lists unchanged. The picker answers nothing, as a cancelled one does.
 */
#pragma once

#include "platform/pim/PimStore.h"

#include <QStringList>

// A store in memory: the six standard folders, one subfolder of contacts,
// and every item that was saved or moved, with how it was finished.
class FakePimStore : public PimStore
{
public:
    FakePimStore()
    {
        const QList<QPair<PimItemKind, QString>> standard{
            {PimItemKind::Contact, QStringLiteral("Contacts")},
            {PimItemKind::Mail, QStringLiteral("Inbox")},
            {PimItemKind::Appointment, QStringLiteral("Calendar")},
            {PimItemKind::Journal, QStringLiteral("Journal")},
            {PimItemKind::Note, QStringLiteral("Notes")},
            {PimItemKind::Task, QStringLiteral("Tasks")}};
        // Each standard folder's id is its name in lower case, with an empty parent and a path
        // under /fake/, e.g. Contacts gets id "contacts" and path /fake/Contacts.
        for (const auto &[kind, name] : standard)
            folders.append(
                {name.toLower(), kind, name, QString(), QStringLiteral("/fake/") + name});
        // Friends names "contacts" as its parent, so defaultFolder(Contact) skips it and still
        // answers the top-level Contacts folder.
        folders.append({QStringLiteral("friends"), PimItemKind::Contact, QStringLiteral("Friends"),
                        QStringLiteral("contacts"), QStringLiteral("/fake/Contacts/Friends")});
    }

    QList<PimFolder> listFolders() override { return folders; }
    std::optional<PimFolder> folderFromId(const QString &id) override
    {
        for (const PimFolder &f : folders) {
            if (f.id == id)
                return f;
        }
        return std::nullopt;
    }
    std::optional<PimFolder> defaultFolder(PimItemKind kind) override
    {
        for (const PimFolder &f : folders) {
            // Only a folder with no parent counts as a default, and the first match in list order
            // wins.
            if (f.kind == kind && f.parentId.isEmpty())
                return f;
        }
        return std::nullopt;
    }
    std::optional<PimFolder> pickFolder(QWidget *) override { return std::nullopt; }

    bool save(PimItem &item) override { return keep(item, QStringLiteral("save")); }
    bool move(PimItem &item, const PimFolder &folder) override
    {
        // The item is changed in place before keep runs, so the stored copy and the finishes line
        // carry the destination, e.g. "move:friends".
        item.folderId = folder.id;
        item.folderPath = folder.path;
        return keep(item, QStringLiteral("move"));
    }

    QList<PimFolder> folders;
    QList<PimItem> items;
    QStringList finishes; // "save" or "move" per item, then ":" and the folder id
    bool fails = false;   // every save and move fails

private:
    bool keep(PimItem &item, const QString &how)
    {
        if (fails)
            return false;
        // items holds a value copy taken now, so later changes to the caller's item do not reach
        // it.
        items.append(item);
        finishes.append(how + QLatin1Char(':') + item.folderId);
        return true;
    }
};
