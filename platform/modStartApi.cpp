#include "platform/modStartApi.h"

#include "platform/AddinRegistrar.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace modStartApi {

namespace {

bool CallDllRegistration(AddinRegistrar &registrar, const QString &path, bool unregister)
{
    const QString entryName =
        unregister ? QStringLiteral("DllUnregisterServer") : QStringLiteral("DllRegisterServer");
    if (!QFileInfo(path).isFile())
        return false;
    AddinRegistrar::EntryPoint entry = registrar.resolve(path, entryName);
    if (!entry)
        return false;

    // What the entry point returns is not examined: ending within the wait
    // is success. One that overruns the wait goes on by itself.
    QThread *worker = QThread::create([entry = std::move(entry)] { entry(); });
    if (!worker)
        return false;
    // The thread cleans up after itself, whether it ends in time or not.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    return worker->wait(QDeadlineTimer(registrar.waitLimit()));
}

} // namespace

bool RegisterDll(AddinRegistrar &registrar, const QString &path)
{
    return CallDllRegistration(registrar, path, false);
}

bool UnregisterDll(AddinRegistrar &registrar, const QString &path)
{
    return CallDllRegistration(registrar, path, true);
}

} // namespace modStartApi
