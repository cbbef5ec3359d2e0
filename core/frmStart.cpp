#include "core/frmStart.h"

#include "core/GroupMenuLink.h"

#include "core/AppContext.h"
#include "core/ChatWindow.h"
#include "core/GroupCommands.h"
#include "core/GroupMenuLink.h"
#include "core/IdleDetector.h"
#include "core/MainWindowLink.h"
#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/ModOffline.h"
#include "core/ModPlugin.h"
#include "core/ModSend.h"
#include "core/ProgramStart.h"
#include "core/ReminderCommand.h"
#include "core/RepeatedWarnings.h"
#include "core/StatusMenu.h"
#include "core/UdpTransport.h"
#include "core/UdpTransportNotices.h"
#include "core/UserDirectory.h"
#include "core/UserOptions.h"
#include "core/VoiceEngine.h"
#include "core/clsEvent.h"
#include "core/mdlGetFolder.h"
#include "platform/FileWriteQueue.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

#include <stdexcept>

using ModCommon::JoinPath;

namespace {

const QString kTitle = QStringLiteral("Velmora");
const QString kPredefinedGroups =
    QStringLiteral(",ADMINISTRATION,ACCOUNTS,PLANNING,SALES,MARKETING,CUSTOMER CARE,RECEPTION,"
                   "STORES,PRODUCTION,DESPATCH");

} // namespace

frmStart::frmStart(AppContext &ctx)
    : mCtx(ctx)
    , mTransfer(new UdpTransport(this, &ctx.clock()))
    , mFtp(new QTcpServer(this))
    , mVoice(new QTcpServer(this))
    , mPresence(ctx)
    , mDispatcher(ctx, mPresence)
{
    connect(mTransfer, &UdpTransport::datagramArrived, this, &frmStart::wnsTransfer_DataArrival);
    connect(mTransfer, &UdpTransport::destinationUnreachable, this,
            &frmStart::wnsTransfer_Unreachable);
    connect(mFtp, &QTcpServer::newConnection, this, &frmStart::wnsFtp_ConnectionRequest);
    connect(mVoice, &QTcpServer::newConnection, this, &frmStart::wnsVoice_ConnectionRequest);
    // A loss of what known users send is told.
    if (ctx.gEvent) {
        connect(ctx.gEvent.get(), &clsEvent::Usermodify, this,
                [this](const UserPtr &user, int mode) {
                    if (mode == clsEvent::UserAdded || mode == clsEvent::UserReactivated)
                        mTransfer->setKnownSource(QHostAddress(user->HostIp), true);
                    else if (mode == clsEvent::UserRemoved)
                        mTransfer->setKnownSource(QHostAddress(user->HostIp), false);
                });
    }
    // What the socket lost that the user must know of is said on screen.
    new UdpTransportNotices(ctx, *mTransfer, this);
    // The socket's reader took a crowd's datagrams in on a heap of its own.
    mPresence.departures().alsoShrink([this] { mTransfer->giveBackMemory(); });
    GroupCommands::Register(ctx);
    ReminderCommand::Register(ctx);
}

frmStart::~frmStart() = default;

void frmStart::Form_Initialize()
{
    ModCommon::WriteThemeManifest(mCtx);
}

frmStart::LoadResult frmStart::Form_Load()
{
    SettingsStore &settings = mCtx.settings();
    try {
        // What the log-in must carry comes first, and the log-in goes out as
        // soon as the socket is bound: on a busy machine the rest of the start
        // (the icon, the first start's files, the main window and its fonts)
        // takes most of the time, and peers need not wait for it. Nothing that
        // arrives meanwhile is handled before this order has run to its end.
        mCtx.PredefinedGroups = kPredefinedGroups;
        for (const QString &group : kPredefinedGroups.split(QLatin1Char(','), Qt::SkipEmptyParts))
            mCtx.GroupCounts.set(group, 0);

        CreateDataFolder();
        // A program wired without the settings layer cannot start; the start
        // reports it as a load error.
        if (!mCtx.CreateUserOpt)
            throw std::logic_error("no maker of the options was handed to the core");
        mCtx.UserOpt = mCtx.CreateUserOpt(mCtx);
        mCtx.UserOpt->Form_Load();
        mCtx.UserOpt->RefreshUserList = [this] {
            mnuRefresh_Click();
        };
        fillCurrentUser();
        bindSockets();
        completeCurrentUser();
        refreshQuickAnswer();
        mPresence.GetUserList();

        mCtx.mainWindow().ShowTrayIcon(kTitle);
        if (settings.GetSetting(QStringLiteral("Installation"), QStringLiteral("Started"),
                                QStringLiteral("0")) == QLatin1String("0")) {
            QString command = ModCommon::AutoStartCommand(mCtx);
            ModCommon::SetAutoStart(mCtx, command, QStringLiteral("Add"));
            settings.SaveSetting(QStringLiteral("Installation"), QStringLiteral("Started"),
                                 QStringLiteral("1"));
        }
        ModPlugin::StartPlugin(
            mCtx, mCtx.commandLine.compare(QLatin1String("/outlook"), Qt::CaseInsensitive) != 0);
        mCtx.groupMenu().Form_Load();
        QString group = mCtx.CurrentUser->GroupName;
        mPresence.CheckGroupList(group, 1);
        createMailItemFolder();
        mCtx.mnuStatus->LoadStatusEntries();
        ModOffline::LoadLastUsers(mCtx);
        mCtx.mainWindow().LoadUsersWindow();
        mCtx.mainWindow().LoadShortcuts();
        if (mCtx.UserOpt->IdleChecked()) {
            mCtx.IdleSeconds = mCtx.UserOpt->IdleThresholdSeconds();
            mCtx.tmrIdle->setEnabled(true);
        }
    } catch (const LoadError &error) {
        if (error.addressInUse)
            return LoadResult::EndSilently;
        mCtx.prompt().notify(error.description, kTitle, PromptService::Icon::Critical);
        return LoadResult::Interrupted;
    }
    return LoadResult::Loaded;
}

void frmStart::fillCurrentUser()
{
    clsUser &me = *mCtx.CurrentUser;
    UserOptions &options = *mCtx.UserOpt;
    me.setUsername(GetCurrentUserName().toUpper());
    me.GroupName = options.CommittedGroup().toUpper();
    if (me.GroupName.isEmpty()) {
        me.GroupName = QStringLiteral("OTHERS");
        options.SetCommittedGroup(QStringLiteral("Others"));
    }
    me.setNickName(options.DisplayName().toUpper());
}

void frmStart::bindSockets()
{
    const QHostAddress &local = mCtx.endpoints.bindAddress;
    if (!mTransfer->bind(local))
        throw LoadError{mTransfer->errorString(), mTransfer->addressInUse()};
    for (auto [server, port] : {std::pair{mVoice, kVoicePort}, std::pair{mFtp, kFtpPort}}) {
        if (server->listen(local, port))
            continue;
        throw LoadError{server->errorString(),
                        server->serverError() == QAbstractSocket::AddressInUseError};
    }
}

void frmStart::completeCurrentUser()
{
    clsUser &me = *mCtx.CurrentUser;
    me.HostIp = mCtx.endpoints.localIp().toString();
    me.setHostname(mCtx.identity.hostName.toUpper());
    me.UserGender = mCtx.UserOpt->GenderText();
    me.Active = true;
    mCtx.Users.add(me.HostIp, mCtx.CurrentUser);
}

void frmStart::createMailItemFolder()
{
    const QString temp = mCtx.UserOpt->TempFolder();
    mCtx.MailItemFolder = JoinPath(temp, QStringLiteral("Mailitem"));
    QDir().mkdir(mCtx.MailItemFolder);
}

void frmStart::unloadAll(const QList<QPointer<QWidget>> &windows)
{
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
}

void frmStart::Form_Unload()
{
    if (mUnloaded)
        return;
    mUnloaded = true;
    // From here on no message box would be read.
    mCtx.notices().setExiting(true);
    // The windows and menus store their settings as they go; the file is
    // written once, at the end, rather than synced to the disk for each key.
    mCtx.settings().holdWrites(true);
    // What arrived before the exit is handled before it (bounded in time), so
    // a message that came just now reaches its window and the day log.
    mTransfer->finish();

    unloadAll(mCtx.InstantMessageWindows.values());
    unloadAll(mCtx.GroupChats.values());
    unloadAll(mCtx.PopWindows.values());

    const QString ownIp = mCtx.CurrentUser ? mCtx.CurrentUser->HostIp : QString();
    QStringList others;
    for (const UserPtr &user : mCtx.Users.values()) {
        if (user->HostIp.compare(ownIp, Qt::CaseInsensitive) != 0)
            others << user->HostIp;
    }
    ModSend::SendQuitMsgToEach(mCtx, others);

    for (const QPointer<QWidget> &w : mCtx.ChatWindows.values()) {
        if (auto *chat = dynamic_cast<ChatWindow *>(w.data()))
            chat->closeWithTag(QStringLiteral("End"));
    }
    // A viewer's offline messages go to the day log at every close of it,
    // this one too.
    for (const QPointer<QWidget> &w : mCtx.OfflineChats.values()) {
        if (w)
            w->close();
    }

    mFtp->close();
    mTransfer->close();
    mVoice->close();
    ModOffline::SaveLastUsers(mCtx);

    mCtx.mainWindow().UnloadUsersWindow();
    DeleteTempFile(QString());
    mCtx.mnuStatus->SaveStatusEntries();
    mCtx.settings().SaveSetting(QStringLiteral("Previous"), QStringLiteral("Previous"),
                                QStringLiteral("0"));
    mCtx.VoiceEngine.reset();
    // The settings the exit changed go to the file writer with the rest, in
    // one write.
    mCtx.settings().holdWrites(false);
    // Files other programs still hold locked are not waited for: what they
    // kept out is kept beside each of them, for the next start to write.
    for (const QString &lost : mCtx.fileWrites().finish(FileWriteQueue::kExitWait))
        mCtx.prompt().notify(lost, QStringLiteral("Velmora"), PromptService::Icon::Warning);
    // What changed in the settings since (a notice kept there) is written
    // here, or kept beside the file for the next start.
    if (!mCtx.settings().syncOrKeep(FileWriteQueue::kLockTry))
        mCtx.prompt().notify(QStringLiteral("The settings could not be saved: ") +
                                 mCtx.settings().writeError(),
                             QStringLiteral("Velmora"), PromptService::Icon::Warning);
    mCtx.mainWindow().DeleteTrayIcon();
    mCtx.Warnings->writeWaiting();
    emit programEnded();
}

void frmStart::wnsTransfer_DataArrival(const QByteArray &datagram, const QHostAddress &source,
                                       bool answered)
{
    const QString text = mCtx.wireCodePage().toUnicode(datagram);
    emit recordArrived(text, source);
    const QString from = QHostAddress(source.toIPv4Address()).toString();
    mDispatcher.DispatchLanMessage(text, from, answered);
    // This copy's own values change when its own announcements come back.
    if (mCtx.CurrentUser && from == mCtx.CurrentUser->HostIp)
        refreshQuickAnswer();
}

void frmStart::refreshQuickAnswer()
{
    const QByteArray answer =
        mCtx.wireCodePage().fromUnicode(ModSend::UserRecordText(mCtx, QString()));
    mTransfer->setQuickAnswer(answer, mCtx.CurrentUser->HostIp);
}

void frmStart::wnsTransfer_Unreachable(const QHostAddress &destination)
{
    const QString host = destination.toString();
    UserPtr *user = mCtx.Users.find(host);
    if (!user)
        return;
    const QString mode = (*user)->LastSendMode;
    (*user)->LastSendMode.clear();
    if (mode.compare(QLatin1String("CHT"), Qt::CaseInsensitive) != 0 &&
        mode.compare(QLatin1String("GCT"), Qt::CaseInsensitive) != 0)
        return;
    mCtx.prompt().notify(QStringLiteral("Unable to deliver message to [") +
                             ModCommon::ProperCase(UserDirectory::GetUserDisplayName(mCtx, host)) +
                             QLatin1Char(']'),
                         QStringLiteral("Send error"), PromptService::Icon::Information);
}

void frmStart::mnuRefresh_Click()
{
    const clsUser &me = *mCtx.CurrentUser;
    for (const UserPtr &user : mCtx.Users.values()) {
        if (user->HostIp != me.HostIp)
            user->Active = false;
    }
    const QString ownGroup = me.GroupName.toUpper();
    for (const QString &group : mCtx.GroupCounts.keys())
        mCtx.GroupCounts.set(group, group.toUpper() == ownGroup ? 1 : 0);
    mCtx.groupMenu().ClearMenus();
    mCtx.groupMenu().InitData();
    MessageRecord refresh;
    refresh.f0 = QStringLiteral("REF");
    ModPlugin::SendPluginMsg(mCtx, refresh);
    mCtx.mainWindow().RebuildTree();
    ModSend::SendPingMsg(mCtx);
}

void frmStart::CreateDataFolder()
{
    mCtx.CurrentUser->DocumentsFolder =
        mdlGetFolder::GetFolderPath(mCtx.paths, 3) + QStringLiteral("/Velmo");
    QDir().mkpath(mCtx.CurrentUser->DocumentsFolder);
}

QString frmStart::GetCurrentUserName() const
{
    return mCtx.identity.logOnName;
}

void frmStart::DeleteTempFile(const QString &pStrfilename)
{
    if (!pStrfilename.isEmpty()) {
        QFile::remove(pStrfilename);
        return;
    }
    if (mCtx.MailItemFolder.isEmpty())
        return;
    const QDir folder(mCtx.MailItemFolder);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}
