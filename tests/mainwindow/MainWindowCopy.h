/*
 * Sets up one running copy of the program for main-window tests. A TestCopy supplies the context.
 * The real main-window subsystem and a group menu are built on that context and registered in it,
 * and ModCommon::Main then starts the program. Tests reach the window, its user tree and the
 * dispatcher through this object, and simulate other users arriving with logsIn. The destructor
 * unloads the start form and clears the registrations before the subsystem and the copy are
 * released.
 */
#pragma once

#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "groupchat/frmGroupMenu.h"
#include "mainwindow/MainWindowSubsystem.h"
#include "mainwindow/UserTree.h"
#include "mainwindow/frmUsers.h"
#include "mainwindow/tvwUsers.h"

#include "support/TestCopy.h"
#include "support/TestNetwork.h"

#include <memory>

// A running copy whose main window subsystem is the real one.
class MainWindowCopy
{
public:
    explicit MainWindowCopy(const TestCopy::Options &options = {},
                            const std::function<void(AppContext &)> &beforeStart = {})
        : mCopy(std::make_unique<TestCopy>(options))
        , mMain(std::make_unique<MainWindowSubsystem>(mCopy->ctx()))
        , mGroupMenu(std::make_unique<frmGroupMenu>(mCopy->ctx()))
    {
        // These are registered before the hook and ModCommon::Main run, so both can already find
        // the main window and group menu in the context.
        ctx().setMainWindow(mMain.get());
        ctx().setGroupMenu(mGroupMenu.get());
        if (beforeStart)
            beforeStart(ctx());
        // The start result is only stored; each test decides whether to check started().
        mStarted = ModCommon::Main(ctx());
    }

    ~MainWindowCopy()
    {
        if (ctx().startForm)
            ctx().startForm->Form_Unload();
        // The context stops pointing at the main window and group menu before mMain is freed.
        // mMain goes before mCopy because it was built on the copy's context.
        ctx().setMainWindow(nullptr);
        ctx().setGroupMenu(nullptr);
        mMain.reset();
        mCopy.reset();
    }

    bool started() const { return mStarted; }
    AppContext &ctx() { return mCopy->ctx(); }
    TestCopy &copy() { return *mCopy; }
    MainWindowSubsystem &main() { return *mMain; }
    frmUsers &window() { return *mMain->usersWindow(); }
    UserTree &tree() { return window().Tree(); }
    QString ownIp() const { return mCopy->ctx().CurrentUser->HostIp; }

    // A user of SALES on PC<host> logs in and gets his node; answers his address.
    QString logsIn(int host, const QString &name, const QString &nick = QString())
    {
        // For example, logsIn(5, "bob") sends a USR message with "PC5", the address TestNetwork
        // gives host 5, and group SALES. It is dispatched as if it came from that address.
        MessageRecord r;
        r.f0 = QStringLiteral("USR");
        r.f1 = QStringLiteral("PC%1").arg(host);
        r.f2 = TestNetwork::address(host);
        r.f3 = name;
        r.f4 = nick;
        r.f5 = QStringLiteral("SALES");
        ctx().startForm->dispatcher().DispatchLanMessage(BuildMessage(r), r.f2);
        return r.f2;
    }

    // The tree as text, with this copy's own address written "ME".
    QString dump() { return tree().Dump().replace(ownIp(), QStringLiteral("ME")); }

private:
    std::unique_ptr<TestCopy> mCopy;
    std::unique_ptr<MainWindowSubsystem> mMain;
    std::unique_ptr<frmGroupMenu> mGroupMenu;
    bool mStarted = false;
};
