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
    // Without a runtime folder of the session, a folder of the user's own: a fixed
    // name in the shared temporary folder could be taken first by someone else.
    const QString cacheHome = envOr("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    p.runtimeFolder = envOr("XDG_RUNTIME_DIR", cacheHome + QStringLiteral("/Velmora/run"));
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
    // The runtime folder is left to the single-instance socket, which makes it private.
    for (const QString &dir : {p.documents, p.programFolder, p.shippedFolder})
        QDir().mkpath(dir);
    return p;
}
