/*
 * Looks a function up first among the symbols the process already has, then in a module file
 * beside the binary holding the anchor address, warning whenever neither gives it.
 */
#include "platform/OnDemandLibrary.h"

#include "platform/PlatformLog.h"

#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace OnDemandLibrary {

QFunctionPointer resolve(const char *module, const char *symbol, const void *anchor)
{
    // RTLD_DEFAULT searches every object already loaded, so a built-in copy wins and no file is
    // opened.
    if (void *own = dlsym(RTLD_DEFAULT, symbol))
        return reinterpret_cast<QFunctionPointer>(own);
    Dl_info info{};
    if (!dladdr(anchor, &info) || !info.dli_fname) {
        qCWarning(lcPlatform) << "cannot find the folder of the module" << module;
        return nullptr;
    }
    // An anchor inside /opt/app/bin/prog with module "sound" gives /opt/app/bin/libsound.so.
    const QString path = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() +
                         QStringLiteral("/lib") + QLatin1String(module) + QStringLiteral(".so");
    // Stays loaded for the rest of the run: the library is not unloaded when
    // this handle goes.
    QLibrary library(path);
    const QFunctionPointer function = library.resolve(symbol);
    if (!function)
        qCWarning(lcPlatform) << "cannot load" << symbol << "from" << path << ":"
                              << library.errorString();
    return function;
}

} // namespace OnDemandLibrary
