#include "platform/AddinRegistrar.h"

#include <QLibrary>

#include <memory>

namespace {

// The library for as long as an entry point of it may run. QLibrary itself
// keeps a library loaded until told otherwise, so that a library replaced on
// disk would never be loaded again (the old code would run), and one copied
// over in place would change under the running program.
class LoadedAddin
{
public:
    explicit LoadedAddin(const QString &path)
        : mLibrary(path)
    {}
    ~LoadedAddin()
    {
        if (mLibrary.isLoaded())
            mLibrary.unload();
    }
    LoadedAddin(const LoadedAddin &) = delete;
    LoadedAddin &operator=(const LoadedAddin &) = delete;

    QLibrary &library() { return mLibrary; }

private:
    QLibrary mLibrary;
};

} // namespace

AddinRegistrar::EntryPoint LibraryRegistrar::resolve(const QString &path, const QString &name)
{
    auto addin = std::make_shared<LoadedAddin>(path);
    if (!addin->library().load())
        return {};
    using Function = long (*)();
    const auto function =
        reinterpret_cast<Function>(addin->library().resolve(name.toLatin1().constData()));
    if (!function)
        return {};
    // The library goes with the last copy of the entry point: once the call
    // has ended and the caller let go of it.
    return [addin, function] {
        return function();
    };
}
