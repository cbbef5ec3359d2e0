#pragma once

#include "platform/InputActivityProbe.h"

#include <utility>

// Input as the test makes it: each input() counts once, at the next poll.
// Like a desktop's probe it may also keep the time of the last input and
// report input by itself (keepTime(), reportInput()).
class FakeInputProbe : public InputActivityProbe
{
public:
    // quietMs: how long before the next poll the input came.
    void input(qint64 quietMs = 0)
    {
        mPending = true;
        mQuietAtNextCall = quietMs;
        if (std::function<void()> onInput = std::exchange(mOnInput, nullptr))
            onInput();
    }
    void keepTime(bool on) { mKeepsTime = on; }
    void reportInput(bool on) { mReports = on; }
    bool waitingForInput() const { return bool(mOnInput); }

    bool inputSinceLastCall() override
    {
        if (mPending)
            mQuiet = mQuietAtNextCall;
        return std::exchange(mPending, false);
    }
    std::optional<qint64> quietMilliseconds() const override
    {
        return mKeepsTime ? std::optional<qint64>(mQuiet) : std::nullopt;
    }
    bool callOnNextInput(std::function<void()> onInput) override
    {
        if (!mReports)
            return false;
        mOnInput = std::move(onInput);
        return true;
    }
    void cancelCallOnInput() override { mOnInput = nullptr; }

private:
    bool mPending = false;
    bool mKeepsTime = false;
    bool mReports = false;
    qint64 mQuietAtNextCall = 0;
    qint64 mQuiet = 0;
    std::function<void()> mOnInput;
};
