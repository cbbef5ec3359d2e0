#include "platform/Launcher.h"

#include "platform/ProcessEndWatch.h"

#include <QDesktopServices>
#include <QProcess>

DesktopLauncher::DesktopLauncher() = default;

DesktopLauncher::~DesktopLauncher() = default;

bool DesktopLauncher::startProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool DesktopLauncher::startWatched(const QString &program, const QStringList &arguments,
                                   std::function<void()> ended)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &pid))
        return false;
    std::erase_if(mWatches, [](const auto &watch) { return watch->hasEnded(); });
    mWatches.push_back(std::make_unique<ProcessEndWatch>(pid, std::move(ended)));
    return true;
}

bool DesktopLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
