#include "platform/AddinRegistrar.h"

#include <QLibrary>

#include <memory>

AddinRegistrar::EntryPoint LibraryRegistrar::resolve(const QString &path, const QString &name)
{
    auto library = std::make_shared<QLibrary>(path);
    if (!library->load())
        return {};
    using Function = long (*)();
    const auto function = reinterpret_cast<Function>(library->resolve(name.toLatin1().constData()));
    if (!function) {
        library->unload();
        return {};
    }
    // The entry point keeps its library loaded for as long as it may still run,
    // which after a time-out is longer than the registration waits.
    return [library, function] {
        return function();
    };
}
