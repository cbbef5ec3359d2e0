#pragma once

#include "platform/SessionControl.h"

#include <QList>

#include <utility>

// Records every request to end the session; answers at once with result, or
// holds the answer until answer() when hold is set.
class FakeSessionControl : public SessionControl
{
public:
    void ExitWindowsSession(int mode, Done done) override
    {
        modes.append(mode);
        if (hold)
            held.append(std::move(done));
        else
            done(result);
    }
    void answer(int value)
    {
        const QList<Done> waiting = std::exchange(held, {});
        for (const Done &d : waiting)
            d(value);
    }

    QList<int> modes;
    int result = 0;
    bool hold = false;
    QList<Done> held;
};
