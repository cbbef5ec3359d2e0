#pragma once

#include "core/AppContext.h"
#include "core/VoiceEngine.h"

#include <QPointer>
#include <QStringList>
#include <QTcpSocket>

// A voice engine that writes what is done with it to a log the test keeps,
// since the copy drops the engine itself when it ends it.
class FakeVoiceEngine : public VoiceEngine
{
public:
    struct Log
    {
        QStringList calls;
        bool initWorks = true;
        // The start is answered by the test, through start, not at once.
        bool startLater = false;
        std::function<void(bool ready)> start;
        int alive = 0;
        QPointer<QTcpSocket> socket;
    };

    explicit FakeVoiceEngine(Log &log)
        : mLog(log)
    {
        ++mLog.alive;
    }
    ~FakeVoiceEngine() override { --mLog.alive; }

    // Lets ctx make engines that write to log.
    static void install(AppContext &ctx, Log &log)
    {
        ctx.CreateVoiceEngine = [&log] {
            return std::make_unique<FakeVoiceEngine>(log);
        };
    }

    // Knows at once whether it can run, and says so before it returns;
    // being told may end it, so nothing of it is touched after.
    void InitVoice(std::function<void(bool ready)> ready) override
    {
        mLog.calls << QStringLiteral("InitVoice");
        if (mLog.startLater)
            mLog.start = std::move(ready);
        else
            ready(mLog.initWorks);
    }
    void TerminateVoice() override { mLog.calls << QStringLiteral("TerminateVoice"); }
    void SetSocketHandle(QTcpSocket *socket) override
    {
        mLog.calls << QStringLiteral("SetSocketHandle");
        mLog.socket = socket;
    }
    quint64 ChatHandle() const override { return mHandle; }
    void setChatHandle(quint64 handle) override { mHandle = handle; }

private:
    Log &mLog;
    quint64 mHandle = 0;
};
