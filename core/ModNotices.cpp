#include "core/ModNotices.h"

#include "core/AppContext.h"
#include "core/GreetingBound.h"
#include "core/ModCommon.h"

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

void ShowGreetings(AppContext &ctx, const QString &pUserName, const QString &pData, int pMode,
                   const QString &sound, const QString &who)
{
    if (pMode != 1 && pMode != 2)
        return;
    // Nothing is looked at here: in a storm of log-ins every notice after the
    // first only joins the card that waits.
    ctx.Greetings->notify(pMode, who.isEmpty() ? pUserName : who, pUserName, pData, sound);
}

void ShowCard(AppContext &ctx, int pMode, const QString &pUserName, const QString &pData,
              const QString &sound)
{
    GreetingBound *bound = ctx.Greetings.get();
    if (!sound.isEmpty())
        PlayWav(ctx, sound);
    const QString program = ModCommon::JoinPath(ctx.paths.shippedFolder, kGreetingProgram);
    const QString commandLine = GreetingCommandLine(pUserName, pData, pMode);
    // The pop-up ends by itself; nothing is waited for and nothing comes back
    // but its end, which frees its place.
    if (commandLine.isEmpty() || !QFileInfo(program).isExecutable() ||
        !ctx.launcher().startWatched(program, {commandLine}, [bound] { bound->ended(); }))
        bound->ended();
}

void PlayWav(AppContext &ctx, const QString &lfilename)
{
    if (lfilename.isEmpty() || !QFileInfo(lfilename).isFile())
        return;
    ctx.sound().play(lfilename);
}

} // namespace ModNotices
