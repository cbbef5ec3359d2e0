#pragma once

#include "platform/pim/LocalPimStore.h"

#include <QDir>
#include <QSettings>
#include <QUuid>

// The local store with the picker replaced by a script: the next pick answers
// the folder with a given id, or nothing, as a cancelled picker does.
class FakePimPicker : public LocalPimStore
{
public:
    using LocalPimStore::LocalPimStore;

    std::optional<PimFolder> pickFolder(QWidget *) override
    {
        ++picks;
        if (!nextPick)
            return std::nullopt;
        return folderFromId(*nextPick);
    }

    // Makes a folder below the root the way the store keeps them; answers its id.
    QString makeFolder(const QString &relativePath, PimItemKind kind, const QString &name)
    {
        const QString directory = QDir(root()).filePath(relativePath);
        QDir().mkpath(directory);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSettings ini(QDir(directory).filePath(QStringLiteral(".velmora-folder")),
                      QSettings::IniFormat);
        ini.setValue(QStringLiteral("Id"), id);
        ini.setValue(QStringLiteral("Kind"), kindName(kind));
        ini.setValue(QStringLiteral("Name"), name);
        return id;
    }

    std::optional<QString> nextPick;
    int picks = 0;
};
