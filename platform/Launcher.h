#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

// Starts programs and opens documents and web pages. Arguments always travel as
// a list; nothing is ever handed to a shell. What it starts can be ended like
// any program the user starts himself (see ProgramSpawner).
class Launcher
{
public:
    virtual ~Launcher() = default;
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
    // Starts a program that runs on its own and calls ended once it has ended
    // or could not be started; the start may finish after the call returns.
    // Ended is never called after the launcher is gone.
    virtual bool startWatched(const QString &program, const QStringList &arguments,
                              std::function<void()> ended) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
};

class ProcessEndWatch;
class ProgramSpawner;

class DesktopLauncher : public Launcher
{
public:
    DesktopLauncher();
    ~DesktopLauncher() override;

    bool startProgram(const QString &program, const QStringList &arguments) override;
    bool startWatched(const QString &program, const QStringList &arguments,
                      std::function<void()> ended) override;
    bool openUrl(const QUrl &url) override;

private:
    // Reaps pid once it ends, then calls ended (when given).
    void watch(qint64 pid, std::function<void()> ended);

    // The watched programs still running (the pop-ups on screen, which
    // GreetingBound keeps to one); ended ones go at the next start.
    std::vector<std::unique_ptr<ProcessEndWatch>> mWatches;
    // Watched programs are pop-ups that peers cause in bursts: they start off
    // the window's thread.
    std::unique_ptr<ProgramSpawner> mSpawner;
};
