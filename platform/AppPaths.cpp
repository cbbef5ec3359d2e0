#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

QString envOr(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

} // namespace

AppPaths AppPaths::fromEnvironment()
{
    AppPaths p;
    const QString home = QDir::homePath();
    p.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (p.documents.isEmpty())
        p.documents = home + QStringLiteral("/Documents");
    p.dataFolder = p.documents + QStringLiteral("/Velmo");
    const QString dataHome = envOr("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    const QString configHome = envOr("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    p.programFolder = dataHome + QStringLiteral("/Velmora");
    p.configFile = configHome + QStringLiteral("/Velmora/Velmora.ini");
    p.autostartFolder = configHome + QStringLiteral("/autostart");
    p.runtimeFolder = envOr("XDG_RUNTIME_DIR", QDir::tempPath());
    if (QCoreApplication::instance()) {
        p.shippedFolder = QCoreApplication::applicationDirPath();
        p.programFile = QCoreApplication::applicationFilePath();
    }
    return p;
}

AppPaths AppPaths::underRoot(const QString &root)
{
    AppPaths p;
    p.documents = root + QStringLiteral("/home/Documents");
    p.dataFolder = p.documents + QStringLiteral("/Velmo");
    p.programFolder = root + QStringLiteral("/data/Velmora");
    p.configFile = root + QStringLiteral("/config/Velmora/Velmora.ini");
    p.autostartFolder = root + QStringLiteral("/config/autostart");
    p.runtimeFolder = root + QStringLiteral("/run");
    p.shippedFolder = root + QStringLiteral("/bin");
    p.programFile = p.shippedFolder + QStringLiteral("/velmora");
    for (const QString &dir : {p.documents, p.programFolder, p.runtimeFolder, p.shippedFolder})
        QDir().mkpath(dir);
    return p;
}
