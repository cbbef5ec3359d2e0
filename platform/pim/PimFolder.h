#pragma once

#include <QString>

// The folders of the personal-information store that received items go
// into: a tree of folders, each made for one kind of item, with a standard
// folder per kind. The numbers of the kinds are the ones the settings compare
// against.
enum class PimItemKind { Mail = 0, Appointment = 1, Contact = 2, Task = 3, Journal = 4, Note = 5 };

struct PimFolder
{
    QString id; // stable across runs; names the folder in the settings
    PimItemKind kind = PimItemKind::Mail;
    QString name;
    QString parentId; // "" for a folder at the top
    QString path;     // the folder's directory, for the store's own use
};
