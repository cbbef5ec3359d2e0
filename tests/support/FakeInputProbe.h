#pragma once

#include "platform/InputActivityProbe.h"

// Input as the test makes it: each input() counts once, at the next poll.
class FakeInputProbe : public InputActivityProbe
{
public:
    void input() { mPending = true; }
    bool inputSinceLastCall() override { return std::exchange(mPending, false); }

private:
    bool mPending = false;
};
