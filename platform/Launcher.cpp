#include "platform/Launcher.h"

#include "platform/ProcessEndWatch.h"
#include "platform/ProgramSpawner.h"

#include <QDesktopServices>
#include <QProcess>

DesktopLauncher::DesktopLauncher()
    : mSpawner(std::make_unique<ProgramSpawner>())
{}

DesktopLauncher::~DesktopLauncher() = default;

bool DesktopLauncher::startProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool DesktopLauncher::startWatched(const QString &program, const QStringList &arguments,
                                   std::function<void()> ended)
{
    mSpawner->spawn(program, arguments, [this, ended = std::move(ended)](qint64 pid) {
        if (pid < 0) {
            if (ended)
                ended();
            return;
        }
        std::erase_if(mWatches, [](const auto &watch) { return watch->hasEnded(); });
        mWatches.push_back(std::make_unique<ProcessEndWatch>(pid, ended));
    });
    return true;
}

bool DesktopLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
