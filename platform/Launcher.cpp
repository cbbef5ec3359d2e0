#include "platform/Launcher.h"

#include "platform/ProcessEndWatch.h"
#include "platform/ProgramSpawner.h"

#include <QDesktopServices>
#include <QStandardPaths>

DesktopLauncher::DesktopLauncher()
    : mSpawner(std::make_unique<ProgramSpawner>())
{}

DesktopLauncher::~DesktopLauncher() = default;

bool DesktopLauncher::startProgram(const QString &program, const QStringList &arguments)
{
    const qint64 pid =
        ProgramSpawner::spawnNow(program, arguments, ProgramSpawner::Belongs::OwnSession);
    if (pid < 0)
        return false;
    // Nobody waits for it; the watch only takes its exit status once it ends.
    watch(pid, {});
    return true;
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
        watch(pid, ended);
    });
    return true;
}

void DesktopLauncher::watch(qint64 pid, std::function<void()> ended)
{
    std::erase_if(mWatches, [](const auto &watch) { return watch->hasEnded(); });
    mWatches.push_back(std::make_unique<ProcessEndWatch>(pid, std::move(ended)));
}

bool DesktopLauncher::openUrl(const QUrl &url)
{
    // The desktop's own opener, started like every other program: the page or
    // document it opens is a program of the user's, to be ended as he likes.
    // The address goes whole, with its scheme, so it never reads as an option.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return startProgram(opener, {url.toString(QUrl::FullyEncoded)});
}
