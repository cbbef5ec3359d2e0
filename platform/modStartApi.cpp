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
    //
    // The entry point holds its library. The thread lets go of its copy as
    // soon as the call returns, and this function of its own when it stops
    // waiting, so a call that ended in time has freed the library by the time
    // this returns: the next registration loads the library afresh from disk.
    // A call still running past the wait keeps the library loaded, since code
    // that runs cannot be unloaded under it; it is freed when that call ends.
    auto shared = std::make_shared<AddinRegistrar::EntryPoint>(std::move(entry));
    QThread *worker = QThread::create([running = shared]() mutable {
        (*running)();
        running.reset();
    });
    if (!worker)
        return false;
    // The thread cleans up after itself, whether it ends in time or not.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    const bool inTime = worker->wait(QDeadlineTimer(registrar.waitLimit()));
    shared.reset();
    return inTime;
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
