#include "core/frmStart.h"

#include "core/AppContext.h"
#include "core/MainWindowLink.h"
#include "core/ModCommon.h"
#include "core/ProgramStart.h"
#include "core/mdlGetFolder.h"

#include <QDir>
#include <QFile>

using ModCommon::JoinPath;

namespace {
const QString kPredefinedGroups =
    QStringLiteral(",ADMINISTRATION,ACCOUNTS,PLANNING,SALES,MARKETING,CUSTOMER CARE,RECEPTION,"
                   "STORES,PRODUCTION,DESPATCH");
} // namespace

frmStart::frmStart(AppContext &ctx)
    : mCtx(ctx)
{}

frmStart::~frmStart() = default;

void frmStart::Form_Initialize()
{
    ModCommon::WriteThemeManifest(mCtx);
}

frmStart::LoadResult frmStart::Form_Load()
{
    SettingsStore &settings = mCtx.settings();
    mCtx.mainWindow().ShowTrayIcon(QStringLiteral("Velmora"));

    if (settings.GetSetting(QStringLiteral("Installation"), QStringLiteral("Started"),
                            QStringLiteral("0")) == QLatin1String("0")) {
        QString command = QLatin1Char('"') + mCtx.paths.programFile + QStringLiteral("\" /m");
        ModCommon::SetAutoStart(mCtx, command, QStringLiteral("Add"));
        settings.SaveSetting(QStringLiteral("Installation"), QStringLiteral("Started"),
                             QStringLiteral("1"));
    }

    mCtx.PredefinedGroups = kPredefinedGroups;
    for (const QString &group : kPredefinedGroups.split(QLatin1Char(','), Qt::SkipEmptyParts))
        mCtx.GroupCounts.set(group, 0);

    CreateDataFolder();

    clsUser &me = *mCtx.CurrentUser;
    me.setUsername(GetCurrentUserName().toUpper());
    me.GroupName = QStringLiteral("OTHERS");
    me.HostIp = mCtx.endpoints.localIp().toString();
    me.setHostname(mCtx.identity.hostName.toUpper());
    me.Active = true;
    mCtx.Users.add(me.HostIp, mCtx.CurrentUser);
    mCtx.GroupCounts.set(me.GroupName, mCtx.GroupCounts.value(me.GroupName) + 1);

    mCtx.mainWindow().LoadUsersWindow();
    mCtx.mainWindow().LoadShortcuts();
    return LoadResult::Loaded;
}

void frmStart::Form_Unload()
{
    if (mUnloaded)
        return;
    mUnloaded = true;
    mCtx.mainWindow().UnloadUsersWindow();
    DeleteTempFile(QString());
    mCtx.settings().SaveSetting(QStringLiteral("Previous"), QStringLiteral("Previous"),
                                QStringLiteral("0"));
    mCtx.settings().sync();
    mCtx.mainWindow().DeleteTrayIcon();
    emit programEnded();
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
