#pragma once

#include <QList>
#include <QString>

#include <optional>

class QWidget;

// The personal-information store that received items go into: a tree of
// folders, each made for one kind of item, with a standard folder per kind.
// The numbers of the kinds are the ones the settings compare against.
enum class PimItemKind { Mail = 0, Appointment = 1, Contact = 2, Task = 3, Journal = 4, Note = 5 };

struct PimFolder
{
    QString id; // stable across runs; names the folder in the settings
    PimItemKind kind = PimItemKind::Mail;
    QString name;
    QString parentId; // "" for a folder at the top
    QString path;     // the folder's directory, for the store's own use
};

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
};
