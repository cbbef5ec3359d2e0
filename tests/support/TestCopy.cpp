/*
 * Builds one AppContext for a test. Each fake service is created here, a raw pointer to it is kept
 * for the accessors, and its ownership then moves into the context's AppServices, so those
 * pointers stay valid as long as mCtx lives. Identity, address and broadcast targets come from
 * Options, and the folders come from a temporary root. settleWrites waits up to ten seconds for
 * the context's file writer to go idle.
 */
#include "TestCopy.h"

#include "FakeAddinRegistrar.h"
#include "FakeClock.h"
#include "FakeInputProbe.h"
#include "FakePimPicker.h"
#include "FakeSound.h"
#include "RecordingLauncher.h"
#include "ScriptedPrompt.h"
#include "TestNetwork.h"

#include "platform/FileWriteQueue.h"
#include "platform/MessageBoxPrompt.h"

#include "settings/frmUserOpt.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

TestCopy::TestCopy()
    : TestCopy(Options{})
{}

TestCopy::TestCopy(const Options &options)
{
    auto prompt = std::make_unique<ScriptedPrompt>();
    auto clock = std::make_unique<FakeClock>();
    auto launcher = std::make_unique<RecordingLauncher>();
    auto sound = std::make_unique<FakeSound>();
    auto registrar = std::make_unique<FakeAddinRegistrar>();
    auto input = std::make_unique<FakeInputProbe>();
    // The pointers are taken before the unique_ptrs are moved into AppServices below; after that,
    // these raw pointers are the only way to reach the fakes.
    mPrompt = prompt.get();
    mSound = sound.get();
    mRegistrar = registrar.get();
    mInput = input.get();
    mClock = clock.get();
    mLauncher = launcher.get();
    auto pim = std::make_unique<FakePimPicker>(mRoot.path() + QStringLiteral("/Outlook"));
    mPim = pim.get();

    Identity identity;
    identity.logOnName = options.logOnName;
    // With no host name given, hostNumber names the copy: 3 gives "PC3".
    identity.hostName = options.hostName.isEmpty() ? QStringLiteral("PC%1").arg(options.hostNumber)
                                                   : options.hostName;
    NetworkEndpoints endpoints;
    endpoints.bindAddress = TestNetwork::hostAddress(options.hostNumber);
    endpoints.broadcastTargets = options.broadcastTargets.isEmpty()
                                     ? QList<QHostAddress>{endpoints.bindAddress}
                                     : options.broadcastTargets;

    const AppPaths paths = AppPaths::underRoot(mRoot.path());
    // Written to the config file before the context is built; 0 writes nothing.
    if (options.codePage)
        SettingsStore(paths.configFile)
            .SaveSetting(CodePage::kSettingSection, CodePage::kSettingKey,
                         QString::number(options.codePage));
    std::unique_ptr<PromptService> shown;
    // With message boxes, the scripted prompt is not handed to the context. mUnheardPrompt keeps
    // it alive so that prompt() still returns a live object, one that records nothing.
    if (options.messageBoxes) {
        shown = std::make_unique<MessageBoxPrompt>();
        mUnheardPrompt = std::move(prompt);
    } else {
        shown = std::move(prompt);
    }
    // The error output captures this. mCtx is declared after mErrorLines, so it is destroyed first
    // and the lambda never outlives the list.
    mCtx = std::make_unique<AppContext>(
        paths, identity, endpoints,
        AppServices{.prompt = std::move(shown),
                    .launcher = std::move(launcher),
                    .clock = std::move(clock),
                    .errorOutput = [this](const QString &line) { mErrorLines.append(line); },
                    .sound = std::move(sound),
                    .registrar = std::move(registrar),
                    .input = std::move(input),
                    .pim = std::move(pim)},
        options.commandLine);
    mCtx->CreateUserOpt = frmUserOpt::Create;
}

TestCopy::~TestCopy() = default;

QHostAddress TestCopy::address() const
{
    return mCtx->endpoints.bindAddress;
}

void TestCopy::settleWrites()
{
    // Turns of the event loop rather than QTest's waits: the fuzz targets
    // build this copy without Qt Test.
    const auto turn = [](int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    };
    QDeadlineTimer deadline(10000);
    // What a write tells reaches the window's thread as a posted call, and
    // may hand over the next write (a queue read for delivery, message by
    // message).
    do {
        // Waits in 5 ms turns while the writer is busy. turn(0) then runs the posted calls, and if
        // one of them hands over another write, the outer loop waits again. Once the deadline
        // passes, both loops stop and the method returns without saying so.
        while (!mCtx->fileWrites().idle() && !deadline.hasExpired())
            turn(5);
        turn(0);
    } while (!mCtx->fileWrites().idle() && !deadline.hasExpired());
}
