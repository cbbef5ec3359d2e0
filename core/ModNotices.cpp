#include "core/ModNotices.h"

#include "core/AppContext.h"
#include "core/GreetingBound.h"
#include "core/ModCommon.h"
#include "core/NetworkLull.h"

#include <QFileInfo>

namespace ModNotices {

namespace {

const QString kSeparator = QStringLiteral("<DE>");

// A name or kind from another machine must not add fields of its own.
QString field(QString text)
{
    text.remove(kSeparator, Qt::CaseInsensitive);
    return text;
}

} // namespace

QString GreetingCommandLine(const QString &pUserName, const QString &pData, int pMode)
{
    const QString start = QStringLiteral("Velmo") + kSeparator;
    if (pMode == 1)
        return start + QStringLiteral("User") + kSeparator + field(pUserName) + kSeparator +
               field(pData);
    if (pMode == 2)
        return start + QStringLiteral("Files") + kSeparator + field(pData);
    return {};
}

bool ShowGreetings(AppContext &ctx, const QString &pUserName, const QString &pData, int pMode)
{
    GreetingBound *bound = ctx.Greetings.get();
    // In a storm of log-ins every notice after the first finds a pop-up on
    // screen: it is refused before any file is looked at or text is made.
    if (bound->refusedForRoom())
        return false;
    const QString program = ModCommon::JoinPath(ctx.paths.shippedFolder, kGreetingProgram);
    if (!QFileInfo(program).isExecutable())
        return true;
    const QString commandLine = GreetingCommandLine(pUserName, pData, pMode);
    if (commandLine.isEmpty())
        return true;
    if (!bound->mayStart(pUserName, pData))
        return false;
    // The place is taken now, so the notices of a storm find no room while
    // this one waits for the network to go quiet. The pop-up ends by itself;
    // nothing is waited for and nothing comes back but its end, which frees
    // its place.
    bound->started();
    ctx.PopUpLull->whenQuiet([&ctx, bound, program, commandLine] {
        if (!ctx.launcher().startWatched(program, {commandLine}, [bound] { bound->ended(); }))
            bound->ended();
    });
    return true;
}

void PlayWav(AppContext &ctx, const QString &lfilename)
{
    if (lfilename.isEmpty() || !QFileInfo(lfilename).isFile())
        return;
    ctx.sound().play(lfilename);
}

} // namespace ModNotices
