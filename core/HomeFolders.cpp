#include "core/HomeFolders.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "platform/FileWriteQueue.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

const QString kTitle = QStringLiteral("Velmora");

QString ConfigFolder(const AppContext &ctx)
{
    return QFileInfo(ctx.paths.configFile).absolutePath();
}

QStringList Folders(const AppContext &ctx)
{
    return {ConfigFolder(ctx), ctx.paths.programFolder, ctx.paths.dataFolder};
}

// Why folder cannot take a new file; "" when it can.
QString WriteProblem(const QString &folder)
{
    QString at = QDir::cleanPath(folder);
    while (!QFileInfo::exists(at) && QFileInfo(at).absolutePath() != at)
        at = QFileInfo(at).absolutePath();
    if (::access(QFile::encodeName(at).constData(), W_OK | X_OK) == 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The day logs' folder as the options keep it.
QString LogFolder(AppContext &ctx)
{
    const QString chosen =
        ctx.settings().GetSetting(QStringLiteral("Options"), QStringLiteral("LogPath"));
    return chosen.isEmpty() ? ModCommon::JoinPath(ctx.paths.dataFolder, QStringLiteral("logFile"))
                            : chosen;
}

} // namespace

namespace HomeFolders {

QStringList Unwritable(const AppContext &ctx)
{
    QStringList problems;
    for (const QString &folder : Folders(ctx)) {
        const QString problem = WriteProblem(folder);
        if (!problem.isEmpty())
            problems << QDir::toNativeSeparators(folder) + QStringLiteral(": ") + problem;
    }
    return problems;
}

void TellUnwritable(AppContext &ctx)
{
    const QStringList problems = Unwritable(ctx);
    if (problems.isEmpty())
        return;
    ctx.notices().WriteProblemTold();
    ctx.prompt().notify(QStringLiteral("Velmora cannot write to its folders:\n") +
                            problems.join(QLatin1Char('\n')) +
                            QStringLiteral("\nThe users met, settings, reminders and "
                                           "conversation logs of this session will not be kept."),
                        kTitle, PromptService::Icon::Warning);
}

void RemoveLeftovers(AppContext &ctx)
{
    // Only the names we write are looked at: a hidden file of the user's
    // own may end in six letters too.
    UserFile::RemoveLeftovers(ConfigFolder(ctx), {QFileInfo(ctx.paths.configFile).fileName()});
    UserFile::RemoveLeftovers(ctx.paths.programFolder,
                              {QStringLiteral("VL00?.dat"), QStringLiteral("*.manifest")});
    // The offline-user list and the files beside it, the chat shortcuts.
    UserFile::RemoveLeftovers(ctx.paths.dataFolder, {QStringLiteral("*@*")});
    const QDir data(ctx.paths.dataFolder);
    UserFile::RemoveLeftovers(data.filePath(QStringLiteral("Notes")), {QStringLiteral("*.nte")});
    // The queues of users who were off line hold nothing but what we wrote.
    const QStringList folders =
        data.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &queue : folders) {
        if (queue.contains(QLatin1Char('@')))
            UserFile::RemoveLeftovers(data.filePath(queue), {QStringLiteral("*")});
    }
    UserFile::RemoveLeftovers(LogFolder(ctx), {QStringLiteral("LOG@*.rtf")});
    UserFile::RemoveLeftovers(ctx.paths.autostartFolder, {QStringLiteral("velmora.desktop")});
}

void TakeUpUnwritten(AppContext &ctx)
{
    PromptService &prompt = ctx.prompt();
    const auto failed = [&prompt](const QString &error) {
        prompt.notify(error, kTitle, PromptService::Icon::Warning);
    };
    QStringList folders{ctx.paths.programFolder, ctx.paths.dataFolder, LogFolder(ctx)};
    // The message queues of users who were off line.
    const QDir data(ctx.paths.dataFolder);
    for (const QString &queue :
         data.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (queue.contains(QLatin1Char('@')))
            folders.append(data.filePath(queue));
    }
    for (const QString &folder : std::as_const(folders))
        ctx.fileWrites().resume(folder, failed);
}

} // namespace HomeFolders
