#pragma once

#include "platform/Launcher.h"

#include <QList>

// Remembers what would have been started or opened.
class RecordingLauncher : public Launcher
{
public:
    struct Started
    {
        QString program;
        QStringList arguments;
    };

    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        started.append({program, arguments});
        return true;
    }
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return opens;
    }

    QList<Started> started;
    QList<QUrl> opened;
    // False stands for a desktop with nothing that opens the address.
    bool opens = true;
};
