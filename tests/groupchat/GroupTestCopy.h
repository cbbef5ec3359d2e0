/*
 * Builds a running TestCopy with a GroupChatSubsystem installed as the context's window factory,
 * so its group chat windows are the real frmGroupChat. The constructor fills in the host, log-on
 * name and broadcast addresses, and stores the display name and department in settings. It then
 * starts the program through ModCommon::Main and, if that succeeded, points the log path at a
 * folder under the copy's root. The destructor unloads the start form of a copy that started,
 * drops the subsystem and clears the factory. The helpers find a group window by key, inject
 * another user's presence record and open a new group chat.
 */
#pragma once

#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/Presence.h"
#include "core/ProgramStart.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "groupchat/GroupChatSubsystem.h"
#include "groupchat/frmGroupChat.h"
#include "settings/frmUserOpt.h"

#include "support/TestCopy.h"
#include "support/TestNetwork.h"

#include <QTest>

#include <memory>

// A running copy whose group windows are the real ones, in a department of its
// own choosing, that knows the copies at the other host numbers.
class GroupTestCopy
{
public:
    GroupTestCopy(int host, const QString &user, const QString &displayName, const QString &group,
                  const QList<int> &others = {})
    {
        TestCopy::Options o;
        o.hostNumber = host;
        o.logOnName = user;
        // The copy broadcasts to its own host and to every other host; host 2 with others {3, 4}
        // targets the addresses of hosts 2, 3 and 4.
        for (int h : QList<int>{host} + others)
            o.broadcastTargets << TestNetwork::hostAddress(h);
        copy = std::make_unique<TestCopy>(o);
        SettingsStore &s = copy->ctx().settings();
        // Both settings are written before the subsystem is built and before ModCommon::Main runs.
        s.SaveSetting("Options", "DisplayName", displayName);
        s.SaveSetting("Options", "GroupName", group);
        groups = std::make_unique<GroupChatSubsystem>(copy->ctx());
        // The context gets a plain pointer; the subsystem itself stays owned by this object
        // through groups.
        copy->ctx().setWindowFactory(groups.get());
        // started holds Main's result; the log path and the destructor's Form_Unload depend on it.
        started = ModCommon::Main(copy->ctx());
        logFolder = copy->root() + QStringLiteral("/logs");
        if (started)
            UserOptForm(copy->ctx()).txtLogPath.Text = logFolder;
    }
    ~GroupTestCopy()
    {
        if (started)
            copy->ctx().startForm->Form_Unload();
        groups.reset();
        copy->ctx().setWindowFactory(nullptr);
    }

    AppContext &ctx() { return copy->ctx(); }
    QString ip() const { return copy->address().toString(); }
    frmGroupChat *window(const QString &key)
    {
        // qobject_cast gives null when the registered window is not a frmGroupChat.
        return qobject_cast<frmGroupChat *>(WindowRegistry::Find(ctx().GroupChats, key));
    }
    // A user at another host number announces himself; his address.
    QString announce(int host, const QString &name, const QString &group)
    {
        // The fields are "USR", "PC" plus the host number, the address, the name and the
        // department in f5; host 5 gives "PC5". f4 is left as it is.
        MessageRecord r;
        r.f0 = QStringLiteral("USR");
        r.f1 = QStringLiteral("PC%1").arg(host);
        r.f2 = TestNetwork::address(host);
        r.f3 = name;
        r.f5 = group;
        ctx().startForm->presence().AddUserFromRecord(r);
        return r.f2;
    }
    frmGroupChat *open()
    {
        // dynamic_cast gives null if the opened window is not a frmGroupChat.
        return dynamic_cast<frmGroupChat *>(ctx().windows().OpenGroupChat(QString()));
    }

    std::unique_ptr<TestCopy> copy;
    std::unique_ptr<GroupChatSubsystem> groups;
    bool started = false;
    QString logFolder;
};
