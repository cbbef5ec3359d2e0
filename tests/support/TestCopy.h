#pragma once

#include "core/AppContext.h"

#include <QTemporaryDir>

#include <memory>

class FakeAddinRegistrar;
class FakeClock;
class FakePimPicker;
class FakeSound;
class FakeInputProbe;
class RecordingLauncher;
class ScriptedPrompt;

// One running copy for a test: its own folders under a temporary root, its own
// loopback address (see TestNetwork), fakes for the prompt, clock and launcher.
class TestCopy
{
public:
    struct Options
    {
        int hostNumber = 2; // the copy's address: TestNetwork::address(hostNumber)
        QString logOnName = QStringLiteral("alice");
        QString hostName; // default "PC<N>"
        QString commandLine;
        QList<QHostAddress> broadcastTargets; // default: the copy's own address
        int codePage = 0;                     // the wire's code page in the settings; 0: none set
        // Notices and questions in real message boxes, as the program shows
        // them, in place of the scripted prompt (which then hears nothing).
        bool messageBoxes = false;
    };

    TestCopy();
    explicit TestCopy(const Options &options);
    ~TestCopy();

    AppContext &ctx() { return *mCtx; }
    ScriptedPrompt &prompt() { return *mPrompt; }
    FakeClock &clock() { return *mClock; }
    RecordingLauncher &launcher() { return *mLauncher; }
    FakeSound &sound() { return *mSound; }
    FakeAddinRegistrar &registrar() { return *mRegistrar; }
    FakeInputProbe &input() { return *mInput; }
    FakePimPicker &pim() { return *mPim; }
    QString root() const { return mRoot.path(); }
    // The file writer's thread has written what it was handed (or given up
    // on it), and what failed has been told.
    void settleWrites();
    // What the copy wrote to its error output, one line each.
    const QStringList &errorLines() const { return mErrorLines; }
    QHostAddress address() const;

private:
    QTemporaryDir mRoot;
    ScriptedPrompt *mPrompt;
    std::unique_ptr<ScriptedPrompt> mUnheardPrompt; // with messageBoxes
    FakeClock *mClock;
    RecordingLauncher *mLauncher;
    FakeSound *mSound;
    FakeAddinRegistrar *mRegistrar;
    FakeInputProbe *mInput;
    FakePimPicker *mPim;
    QStringList mErrorLines;
    std::unique_ptr<AppContext> mCtx;
};
