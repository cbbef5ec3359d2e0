#include "core/ProgramStart.h"

#include "core/AppContext.h"
#include "core/HomeFolders.h"
#include "core/MainWindowLink.h"
#include "core/ModCommon.h"
#include "core/frmStart.h"
#include "platform/Autostart.h"
#include "platform/SingleInstance.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace ModCommon {

namespace {

const QString kTitle = QStringLiteral("Velmora");

QByteArray themeManifestText()
{
    const char *lines[] = {
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
        R"(<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">)",
        R"(     <assemblyIdentity version="1.0.0.0" processorArchitecture="X86" name="Loomwise.WindowsXP.Example" type="win32" />)",
        R"(     <description>Windows XP Theme.</description>)",
        R"(     <dependency>)",
        R"(          <dependentAssembly>)",
        R"(               <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0" processorArchitecture="X86" publicKeyToken="6595b64144ccf1df" language="*" />)",
        R"(          </dependentAssembly>)",
        R"(     </dependency>)",
        R"(</assembly>)",
    };
    QByteArray out;
    for (const char *line : lines)
        out += QByteArray(line) + "\r\n";
    return out;
}

QString singleInstanceSocket(const AppContext &ctx)
{
    return ctx.paths.runtimeFolder + QStringLiteral("/velmora-") + ctx.identity.logOnName +
           QStringLiteral(".sock");
}

// What the user must hear before this run goes on: settings that could not be
// read, and what went wrong while the last run was closing.
void ShowStartNotices(AppContext &ctx)
{
    const QString unreadable = ctx.settings().readError();
    if (!unreadable.isEmpty()) {
        ctx.prompt().notify(QStringLiteral("The settings could not be read (") + unreadable +
                                QStringLiteral(").\nVelmora starts with its default settings "
                                               "and leaves the settings file as it is."),
                            kTitle, PromptService::Icon::Warning);
    }
    if (const QString problem = ctx.wireCodePageProblem(); !problem.isEmpty())
        ctx.prompt().notify(problem, kTitle, PromptService::Icon::Warning);
    const QStringList kept = ctx.notices().TakeKept();
    if (!kept.isEmpty()) {
        ctx.prompt().notify(QStringLiteral("While Velmora was closing last time:\n") +
                                kept.join(QLatin1Char('\n')),
                            kTitle, PromptService::Icon::Warning);
    }
}

} // namespace

bool Main(AppContext &ctx)
{
    try {
        if (ActivatePreviousInstance(ctx))
            return false;
        ctx.notices().setExiting(false);
        // Before the first write, which would fail with less to say.
        HomeFolders::TellUnwritable(ctx);
        InitGlobals(ctx);
        ctx.gEvent = std::make_unique<clsEvent>();
        // The profile is offered on the very first start only, whatever the
        // user then does with it: the run is marked done before it is shown.
        const bool firstRun =
            ctx.settings()
                .GetSetting(QStringLiteral("Settings"), QStringLiteral("FirstRun"), QString())
                .isEmpty();
        if (firstRun)
            ctx.settings().SaveSetting(QStringLiteral("Settings"), QStringLiteral("FirstRun"),
                                       QStringLiteral("Ok"));
        // What the last run kept for files another program held goes in
        // before those files are read.
        HomeFolders::TakeUpUnwritten(ctx);
        ctx.startForm = std::make_unique<frmStart>(ctx);
        const frmStart::LoadResult loaded = ctx.startForm->Form_Load();
        // The theme file waits until the copy has announced itself: on a
        // first start its write is one more sync ahead of the log-in.
        ctx.startForm->Form_Initialize();
        if (loaded == frmStart::LoadResult::EndSilently) {
            // Not shown after all: the next start offers it.
            if (firstRun)
                ctx.settings().DeleteSetting(QStringLiteral("Settings"),
                                             QStringLiteral("FirstRun"));
            return false;
        }
        // Shown once the options it fills in have loaded.
        if (firstRun)
            ctx.mainWindow().ShowProfileDialog(0);
        HomeFolders::RemoveLeftovers(ctx);
        // Only a copy that runs on takes the notices; one that ends here leaves
        // them for the next.
        ShowStartNotices(ctx);
        SetHelpFile(ctx);
        return true;
    } catch (const std::exception &error) {
        ctx.prompt().ask(QStringLiteral("Application load error : ") +
                             QString::fromLocal8Bit(error.what()),
                         kTitle, PromptService::Buttons::Ok, PromptService::Icon::None);
        return false;
    }
}

bool ActivatePreviousInstance(AppContext &ctx)
{
    auto instance = std::make_unique<SingleInstance>(singleInstanceSocket(ctx));
    QString reason;
    if (!instance->prepareFolder(&reason))
        throw std::runtime_error(
            ("no private folder for the program's socket: " + reason).toLocal8Bit().toStdString());
    // A copy that does not answer in time is still there: it takes the request
    // when it gets to it, and this start must not take its place.
    if (instance->activatePrevious() != SingleInstance::Previous::None)
        return true;
    if (!instance->listen()) {
        // Another start may have begun listening since this one asked.
        if (instance->activatePrevious() != SingleInstance::Previous::None)
            return true;
        throw std::runtime_error("cannot listen for later starts of the program");
    }
    QObject::connect(instance.get(), &SingleInstance::activationRequested,
                     [&ctx] { ctx.mainWindow().ActivateUsersWindow(); });
    ctx.singleInstance = std::move(instance);
    return false;
}

void InitGlobals(AppContext &ctx)
{
    ctx.MessageSeparator = QString(QChar(0x81));
    ctx.Users.clear();
    ctx.GroupCounts.clear();
    ctx.CurrentUser = std::make_shared<clsUser>();
    ctx.PopWindows.clear();
    ctx.GroupChats.clear();
    ctx.InstantMessageWindows.clear();
    ctx.ChatWindows.clear();
    ctx.SoundFiles = {JoinPath(ctx.paths.shippedFolder, QStringLiteral("Login.wav")),
                      JoinPath(ctx.paths.shippedFolder, QStringLiteral("Logout.wav")),
                      JoinPath(ctx.paths.shippedFolder, QStringLiteral("Message.wav"))};
}

void SetHelpFile(AppContext &ctx)
{
    ctx.HelpFile = ctx.paths.shippedFolder + QStringLiteral("/VelmoraHelp.chm");
}

QString AutoStartCommand(const AppContext &ctx)
{
    return QLatin1Char('"') + ctx.paths.programFile + QStringLiteral("\" /m");
}

void SetAutoStart(AppContext &ctx, QString &value, const QString &mode)
{
    if (mode == QLatin1String("Add"))
        Autostart::write(ctx.paths.autostartFolder, value);
    else
        Autostart::remove(ctx.paths.autostartFolder);
}

QString ThemeManifestPath(const AppContext &ctx)
{
    QString name = QFileInfo(ctx.paths.programFile).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name += QStringLiteral(".manifest");
    else
        name = QFileInfo(name).completeBaseName() + QStringLiteral(".exe.manifest");
    return JoinPath(ctx.paths.programFolder, name);
}

void WriteThemeManifest(AppContext &ctx)
{
    const QString path = ThemeManifestPath(ctx);
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(ctx.paths.programFolder);
    UserFile::Write(path, themeManifestText(), nullptr,
                    QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace ModCommon
