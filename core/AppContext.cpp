/*
 * This builds everything one running copy owns. The initializers store the paths, identity,
 * endpoints and command line, open the settings from the config file, and choose the wire code
 * page from its setting, noting why the setting was not used. They also point each subsystem link
 * at a default object the context owns. The body gives every service the test did not supply its
 * desktop version, then makes the file-write queue, the notice keeper and the core helpers, in the
 * order they depend on one another. The setters swap a subsystem in, and null returns the default,
 * so the accessors always have an object.
 */
#include "core/AppContext.h"

#include "core/GreetingBound.h"
#include "core/GroupMenuLink.h"
#include "core/IdleDetector.h"
#include "core/MainWindowLink.h"
#include "core/ModNotices.h"
#include "core/NetworkLull.h"
#include "core/NotesRemindersLink.h"
#include "core/NoticeLimiter.h"
#include "core/PluginLink.h"
#include "core/RepeatedWarnings.h"
#include "core/StatusMenu.h"
#include "core/UdpTransport.h"
#include "core/UserOptions.h"
#include "core/VoiceEngine.h"
#include "core/WindowFactory.h"
#include "core/frmStart.h"
#include "platform/FileWriteQueue.h"
#include "platform/MessageBoxPrompt.h"
#include "platform/OnDemandSound.h"
#include "platform/SingleInstance.h"
#include "platform/VoiceStream.h"
#include "platform/pim/LocalPimStore.h"

AppContext::AppContext(AppPaths paths_, Identity identity_, NetworkEndpoints endpoints_,
                       AppServices services, QString commandLine_)
    : paths(std::move(paths_))
    , identity(std::move(identity_))
    , endpoints(std::move(endpoints_))
    , commandLine(std::move(commandLine_))
    , mSettings(paths.configFile)
    , mServices(std::move(services))
    , mWireCodePage(&CodePage::chosen(
          mSettings.find(CodePage::kSettingSection, CodePage::kSettingKey), &mWireCodePageProblem))
    , mNullMainWindow(std::make_unique<MainWindowLink>())
    , mMainWindow(mNullMainWindow.get())
    , mNullNotesReminders(std::make_unique<NotesRemindersLink>())
    , mNotesReminders(mNullNotesReminders.get())
    , mNullWindows(std::make_unique<WindowFactory>())
    , mWindows(mNullWindows.get())
    , mNullGroupMenu(std::make_unique<GroupMenuLink>())
    , mGroupMenu(mNullGroupMenu.get())
{
    // Services a test handed in stay; each missing one gets the desktop version.
    if (!mServices.prompt)
        mServices.prompt = std::make_unique<MessageBoxPrompt>();
    if (!mServices.launcher)
        mServices.launcher = std::make_unique<DesktopLauncher>();
    if (!mServices.clock)
        mServices.clock = std::make_unique<SystemClock>();
    if (!mServices.sound)
        mServices.sound = std::make_unique<OnDemandSoundService>();
    if (!mServices.registrar)
        mServices.registrar = std::make_unique<LibraryRegistrar>();
    if (!mServices.pim)
        mServices.pim =
            std::make_unique<LocalPimStore>(paths.dataFolder + QStringLiteral("/Outlook"));
    // The queue must exist before the settings get it as their writer.
    mFileWrites = std::make_unique<FileWriteQueue>();
    // A settings file another program holds never holds the window either.
    mSettings.setWriter(mFileWrites.get());
    // prompt() returns this keeper, which wraps the prompt service. The error output is moved out
    // of mServices here.
    mNotices = std::make_unique<NoticeKeeper>(*mServices.prompt, mSettings,
                                              std::move(mServices.errorOutput));
    // The settings are written more often than any other file: the first that
    // fails tells the user his files are no longer being kept.
    mSettings.setWriteWatch([this](const QString &error) {
        // An empty error means the write succeeded.
        if (error.isEmpty())
            mNotices->WriteSucceeded();
        else
            mNotices->WriteFailed(error);
    });
    // startForm is read on every call, because it is set after construction. Until then, and
    // without a socket, both counts are 0.
    const auto transport = [this] {
        return startForm ? startForm->wnsTransfer() : nullptr;
    };
    PopUpLull = std::make_unique<NetworkLull>(
        [transport]() -> quint64 { return transport() ? transport()->arrivals() : 0; },
        [transport]() -> qsizetype { return transport() ? transport()->queue().size() : 0; });
    // A greeting starts only when PopUpLull reports quiet, so PopUpLull has to be made first.
    Greetings = std::make_unique<GreetingBound>(
        *mServices.clock,
        [this](std::function<void()> start) { PopUpLull->whenQuiet(std::move(start)); },
        [this](const GreetingBound::Card &card) {
            ModNotices::ShowCard(*this, card.mode, card.name, card.data, card.sound);
        });
    wnsPlugIn = std::make_unique<PluginLink>(*this);
    mnuStatus = std::make_unique<StatusMenu>(*this);
    tmrIdle = std::make_unique<IdleDetector>(*this);
    Warnings = std::make_unique<RepeatedWarnings>(*mServices.clock);
    // The limiter reports through Warnings, made on the line before.
    PeerNotices = std::make_unique<NoticeLimiter>(*mServices.clock, *Warnings, 10,
                                                  NoticeLimiter::kPeerLimits);
}

// The body runs before any member is destroyed, so the reader stops while the clock it reads still
// exists.
AppContext::~AppContext()
{
    // The socket's reader reads the services' clock on its own thread, and
    // the services go before the form that owns the socket.
    if (startForm && startForm->wnsTransfer())
        startForm->wnsTransfer()->stopReading();
}

std::unique_ptr<AppContext> AppContext::fromEnvironment(const QStringList &arguments)
{
    // The command line is the arguments after the program name, joined by spaces: {"prog", "/m",
    // "x"} gives "/m x".
    return std::make_unique<AppContext>(AppPaths::fromEnvironment(), Identity::fromEnvironment(),
                                        NetworkEndpoints::fromEnvironment(), AppServices{},
                                        arguments.mid(1).join(QLatin1Char(' ')));
}

InputActivityProbe &AppContext::inputProbe()
{
    // The probe is made on first use and then kept.
    if (!mServices.input)
        mServices.input = makeDesktopInputProbe();
    return *mServices.input;
}

void AppContext::setMainWindow(MainWindowLink *link)
{
    // Null puts the default link back, so mainWindow() always has an object.
    mMainWindow = link ? link : mNullMainWindow.get();
}

void AppContext::setNotesReminders(NotesRemindersLink *link)
{
    mNotesReminders = link ? link : mNullNotesReminders.get();
}

void AppContext::setWindowFactory(WindowFactory *factory)
{
    mWindows = factory ? factory : mNullWindows.get();
}

void AppContext::setGroupMenu(GroupMenuLink *link)
{
    mGroupMenu = link ? link : mNullGroupMenu.get();
}
