#pragma once

#include "platform/AddinRegistrar.h"

#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>

// The add-in library's registration as a test chooses it: its entry points
// succeed, fail, are missing, or hang past the (short) wait limit until the
// registrar goes away.
class FakeAddinRegistrar : public AddinRegistrar
{
public:
    enum class Outcome { Success, Failure, Missing, Hang };

    ~FakeAddinRegistrar() override
    {
        std::lock_guard lock(mGate->mutex);
        mGate->open = true;
        mGate->opened.notify_all();
    }

    EntryPoint resolve(const QString &path, const QString &name) override
    {
        (void)path;
        calls.append(name);
        switch (outcome) {
        case Outcome::Missing:
            return {};
        case Outcome::Failure:
            return [] {
                return -1L;
            };
        case Outcome::Hang:
            return [gate = mGate] {
                std::unique_lock lock(gate->mutex);
                gate->opened.wait(lock, [&] { return gate->open; });
                return 0L;
            };
        case Outcome::Success:
            break;
        }
        return [] {
            return 0L;
        };
    }
    std::chrono::milliseconds waitLimit() const override { return std::chrono::milliseconds(100); }

    Outcome outcome = Outcome::Success;
    // The entry points asked for, in order.
    QStringList calls;

private:
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<Gate> mGate = std::make_shared<Gate>();
};
