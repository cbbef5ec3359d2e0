#pragma once

#include "platform/Launcher.h"

#include <QList>

#include <functional>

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
    // A watched program runs until the test ends it with endWatched().
    bool startWatched(const QString &program, const QStringList &arguments,
                      std::function<void()> ended) override
    {
        started.append({program, arguments});
        running.append(std::move(ended));
        return true;
    }
    // Ends the oldest watched program still running.
    void endWatched()
    {
        if (!running.isEmpty())
            running.takeFirst()();
    }
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return opens;
    }

    QList<Started> started;
    QList<QUrl> opened;
    QList<std::function<void()>> running;
    // False stands for a desktop with nothing that opens the address.
    bool opens = true;
};
