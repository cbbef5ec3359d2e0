#include "platform/modStartApi.h"

#include "platform/AddinRegistrar.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <memory>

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

    // The result outlives this call: a registration that overruns the wait
    // goes on by itself and writes it when it ends.
    auto result = std::make_shared<std::atomic<long>>(-1);
    QThread *worker = QThread::create([entry = std::move(entry), result] { *result = entry(); });
    if (!worker)
        return false;
    // The thread cleans up after itself, whether it ends in time or not.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    if (!worker->wait(QDeadlineTimer(registrar.waitLimit())))
        return false;
    return *result >= 0;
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
