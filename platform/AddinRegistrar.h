#pragma once

#include <QString>

#include <chrono>
#include <functional>

// Runs the registration entry points of the Outlook add-in library. The
// library comes with the program; what registering it does lies with the
// library. Tests hand in a registrar whose entry points they control.
class AddinRegistrar
{
public:
    // An entry point: 0 or more for success, a negative result for failure.
    using EntryPoint = std::function<long()>;

    virtual ~AddinRegistrar() = default;

    // The entry point of that name in the library at path; empty when the
    // library cannot be loaded or does not offer it. The library stays loaded
    // while a copy of the entry point lives, and is freed with the last.
    virtual EntryPoint resolve(const QString &path, const QString &name) = 0;
    // How long a registration may take before it counts as failed.
    virtual std::chrono::milliseconds waitLimit() const { return std::chrono::seconds(10); }
};

// The real library, loaded with QLibrary for each call and freed after it.
class LibraryRegistrar : public AddinRegistrar
{
public:
    EntryPoint resolve(const QString &path, const QString &name) override;
};
