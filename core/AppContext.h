#pragma once

#include "core/LastUserEntry.h"
#include "core/clsEvent.h"
#include "core/clsUser.h"
#include "platform/AddinRegistrar.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Identity.h"
#include "platform/InputActivityProbe.h"
#include "platform/KeyedCollection.h"
#include "platform/Launcher.h"
#include "platform/NetworkEndpoints.h"
#include "platform/NoticeKeeper.h"
#include "platform/PromptService.h"
#include "platform/SettingsStore.h"
#include "platform/SoundService.h"
#include "platform/pim/PimStore.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QHash>

#include <array>
#include <functional>
#include <memory>

class FileWriteQueue;
class GroupMenuLink;
class MainWindowLink;
class NotesRemindersLink;
class ReceivedItemStore;
struct MessageRecord;
class WindowFactory;
class frmStart;
class UserOptions;
class frmEmotion;
class SingleInstance;
class VoiceEngine;
class VoiceStream;
class PluginLink;
class StatusMenu;
class IdleDetector;
class GreetingBound;
class NetworkLull;
class NoticeLimiter;
class RepeatedWarnings;

// The services a copy talks to the desktop through; tests hand in fakes,
// naming the ones they replace. A service left empty gets the real one.
struct AppServices
{
    std::unique_ptr<PromptService> prompt = nullptr;
    std::unique_ptr<Launcher> launcher = nullptr;
    std::unique_ptr<Clock> clock = nullptr;
    // Where failures nobody can be shown go; empty: standard error.
    NoticeKeeper::ErrorOutput errorOutput = nullptr;
    std::unique_ptr<SoundService> sound = nullptr;
    // The add-in library's registration, and the user's input for idle detection.
    std::unique_ptr<AddinRegistrar> registrar = nullptr;
    std::unique_ptr<InputActivityProbe> input = nullptr;
    // The store of received items; default: the local store in the data folder.
    std::unique_ptr<PimStore> pim = nullptr;
};

// Everything one running copy owns. Nothing of a copy lives anywhere else, so
// a test can run several copies side by side in one process.
class AppContext
{
public:
    AppContext(AppPaths paths, Identity identity, NetworkEndpoints endpoints,
               AppServices services = {}, QString commandLine = QString());
    ~AppContext();

    // The program's own copy: everything from the process environment.
    static std::unique_ptr<AppContext> fromEnvironment(const QStringList &arguments);

    const AppPaths paths;
    const Identity identity;
    const NetworkEndpoints endpoints;
    // The whole command line after the program name ("/m", "/outlook", ...).
    const QString commandLine;

    SettingsStore &settings() { return mSettings; }
    // The code page of the 8-bit text on the wire, chosen once at start by
    // Settings/CodePage; every copy of an office must choose the same.
    const CodePage &wireCodePage() const { return *mWireCodePage; }
    // Why the setting was not used; empty when it was (or is not there).
    QString wireCodePageProblem() const { return mWireCodePageProblem; }
    // Notices and questions to the user; during the exit order they go to
    // standard error and are shown at the next start (see notices()).
    PromptService &prompt() { return *mNotices; }
    NoticeKeeper &notices() { return *mNotices; }
    // The writer of the files other programs may hold locked (day logs,
    // reminders, the offline-user list): the window never waits for them.
    FileWriteQueue &fileWrites() { return *mFileWrites; }
    Launcher &launcher() { return *mServices.launcher; }
    Clock &clock() { return *mServices.clock; }
    SoundService &sound() { return *mServices.sound; }
    AddinRegistrar &registrar() { return *mServices.registrar; }
    // Made on first use: the desktop's probe wants the application to exist.
    InputActivityProbe &inputProbe();
    PimStore &pim() { return *mServices.pim; }

    MainWindowLink &mainWindow() { return *mMainWindow; }
    // Hands the main window subsystem to the core; null restores the stand-in.
    void setMainWindow(MainWindowLink *link);
    NotesRemindersLink &notesReminders() { return *mNotesReminders; }
    // Hands the notes and reminders subsystems to the core; null restores the stand-in.
    void setNotesReminders(NotesRemindersLink *link);
    WindowFactory &windows() { return *mWindows; }
    void setWindowFactory(WindowFactory *factory);
    // The invitation menus of the group chat; null restores the stand-in.
    GroupMenuLink &groupMenu() { return *mGroupMenu; }
    void setGroupMenu(GroupMenuLink *link);

    // Connections to this copy's state use it as their context, so they end with the copy.
    QObject &lifetime() { return mLifetime; }

    // Shared state of the core.
    std::unique_ptr<clsEvent> gEvent;
    KeyedCollection<UserPtr> Users;
    UserPtr CurrentUser;
    KeyedCollection<int> GroupCounts{Qt::CaseSensitive};
    QString PredefinedGroups;
    QString MessageSeparator;
    std::array<QString, 3> SoundFiles;
    QString LastSendHost;
    QString NewChatTitle;
    QString MailItemFolder;
    QString HelpFile;
    qint64 IdleSeconds = 0;
    bool PluginConnected = false;
    bool VoiceReady = false;
    // The voice engine while one runs (see ModVoice), and how to make one; the
    // voice subsystem sets the maker, without it no engine ever runs.
    std::unique_ptr<::VoiceEngine> VoiceEngine;
    std::function<std::unique_ptr<::VoiceEngine>()> CreateVoiceEngine;
    // The engine is starting, and who waits for it meanwhile (ModVoice).
    bool VoiceStarting = false;
    QList<std::pair<QPointer<QObject>, std::function<void(bool ready)>>> VoiceWaiting;
    // Keeps the Outlook kinds that arrive by item transfer; null: they are dropped.
    ReceivedItemStore *ItemStore = nullptr;
    // Plays the peer's side of a voice chat; made with the first engine and kept.
    std::unique_ptr<VoiceStream> WaveStream;

    // Handlers of the commands the dispatcher hands on (voice, group chat,
    // reminders, blink), registered by the subsystems that serve them. They get
    // the record, its whole text and the sender's address.
    using CommandHandler =
        std::function<void(MessageRecord &record, const QString &text, const QString &source)>;
    QHash<QString, CommandHandler> CommandHandlers;

    // Every user met, by USERNAME@HOSTNAME.
    KeyedCollection<LastUserEntry> lvwLastUsers;

    // Open windows, by the keys their owners give them.
    KeyedCollection<QPointer<QWidget>> ChatWindows;
    KeyedCollection<QPointer<QWidget>> InstantMessageWindows;
    KeyedCollection<QPointer<QWidget>> GroupChats;
    KeyedCollection<QPointer<QWidget>> PopWindows;
    KeyedCollection<QPointer<QWidget>> OfflineChats;
    // Numbers the item-transfer windows, which may be several per peer.
    quint64 PopWindowSerial = 0;
    // Numbers the chat windows (their windowId).
    quint64 ChatWindowSerial = 0;

    std::unique_ptr<SingleInstance> singleInstance;
    // The hidden core form: owns the sockets and runs start-up and exit.
    std::unique_ptr<frmStart> startForm;
    // The options: the live settings of the whole program, made by frmStart at
    // start-up with the maker of the settings layer, which the program (or a
    // test) hands in before the start.
    std::unique_ptr<UserOptions> UserOpt;
    std::function<std::unique_ptr<UserOptions>(AppContext &)> CreateUserOpt;
    // The link to the Outlook add-in, the status menu and the idle detector.
    std::unique_ptr<PluginLink> wnsPlugIn;
    std::unique_ptr<StatusMenu> mnuStatus;
    std::unique_ptr<IdleDetector> tmrIdle;
    // The greeting pop-ups: one card on screen, the notices that come meanwhile
    // held for the next, each started once the network is quiet.
    std::unique_ptr<GreetingBound> Greetings;
    std::unique_ptr<NetworkLull> PopUpLull;
    // The log lines peers can cause over and over, each kind once a minute at most.
    std::unique_ptr<RepeatedWarnings> Warnings;
    // Every notice other copies can cause passes here first, whichever part shows it.
    std::unique_ptr<NoticeLimiter> PeerNotices;
    // The emoticon picker every conversation window shares; owned by the chat subsystem.
    frmEmotion *EmotionForm = nullptr;

private:
    SettingsStore mSettings;
    AppServices mServices;
    QString mWireCodePageProblem; // before the code page, which fills it
    const CodePage *mWireCodePage;
    std::unique_ptr<NoticeKeeper> mNotices;
    std::unique_ptr<FileWriteQueue> mFileWrites;
    QObject mLifetime;
    std::unique_ptr<MainWindowLink> mNullMainWindow;
    MainWindowLink *mMainWindow;
    std::unique_ptr<NotesRemindersLink> mNullNotesReminders;
    NotesRemindersLink *mNotesReminders;
    std::unique_ptr<WindowFactory> mNullWindows;
    WindowFactory *mWindows;
    std::unique_ptr<GroupMenuLink> mNullGroupMenu;
    GroupMenuLink *mGroupMenu;
};
