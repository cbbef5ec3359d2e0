// The user tree with a full office: 2,000 users on line in 40 departments and
// 500 remembered users off line. Prints the time of a whole rebuild, and of one
// log-in and one log-out event with the tree full (median and 99th percentile).
#include "core/AppContext.h"
#include "mainwindow/UserTree.h"
#include "settings/frmUserOpt.h"
#include "widgets/SkinPictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sizes of the office: 2,000 users spread round-robin over 40 departments, so each department
// holds 50 users; 500 remembered users; 200 timed rounds of the four events.
constexpr int kUsers = 2000;
constexpr int kGroups = 40;
constexpr int kOffline = 500;
constexpr int kRounds = 200;

UserPtr makeUser(int i)
{
    auto user = std::make_shared<clsUser>();
    user->setUsername(QStringLiteral("user%1").arg(i));
    user->setHostname(QStringLiteral("pc%1").arg(i));
    user->HostIp = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256);
    user->GroupName = QStringLiteral("DEPARTMENT %1").arg(i % kGroups);
    user->UserGender = i % 3 ? QStringLiteral("MALE") : QStringLiteral("FEMALE");
    // Every fourth user gets a nickname counted down from kUsers, so nicknames sort in the reverse
    // order of usernames. For example, i = 4 gets Nick 1996.
    if (i % 4 == 0)
        user->setNickName(QStringLiteral("Nick %1").arg(kUsers - i));
    user->Active = true;
    return user;
}

// Raises GroupAdded only when the department count goes from 0 to 1. The group event is raised
// before the user event.
void logIn(AppContext &ctx, const UserPtr &user)
{
    ctx.Users.add(user->HostIp, user);
    const int count = ctx.GroupCounts.value(user->GroupName) + 1;
    ctx.GroupCounts.set(user->GroupName, count);
    if (count == 1)
        ctx.gEvent->RaiseGroupModify(user->GroupName, clsEvent::GroupAdded);
    ctx.gEvent->RaiseUsermodify(user, clsEvent::UserAdded);
}

void logOut(AppContext &ctx, const UserPtr &user)
{
    ctx.Users.remove(user->HostIp);
    const int count = ctx.GroupCounts.value(user->GroupName) - 1;
    ctx.GroupCounts.set(user->GroupName, count);
    // Uses <= rather than == so that a count which drops below zero still raises GroupEmptied.
    if (count <= 0)
        ctx.gEvent->RaiseGroupModify(user->GroupName, clsEvent::GroupEmptied);
    ctx.gEvent->RaiseUsermodify(user, clsEvent::UserRemoved);
}

struct Figures
{
    double median;
    double p99;
};

// Takes the samples by value, so sorting leaves the caller's vector untouched. With 200 samples
// the median is index 100 and p99 is index 198. With 20 samples, p99 is index 19, which is the
// largest sample.
Figures figures(std::vector<double> micros)
{
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[micros.size() * 99 / 100]};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir root;
    Identity id{QStringLiteral("bench"), QStringLiteral("BENCH")};
    NetworkEndpoints endpoints;
    endpoints.bindAddress = QHostAddress(QStringLiteral("127.0.0.1"));
    AppContext ctx(AppPaths::underRoot(root.path()), id, endpoints);
    ctx.gEvent = std::make_unique<clsEvent>();
    // Index 2500 lies outside every other index used here: on-line users are 0..1999, the off-line
    // remembered users are 2100..2499, and the newcomer is 2501.
    ctx.CurrentUser = makeUser(kUsers + kOffline);
    ctx.CurrentUser->DocumentsFolder = root.path();
    ctx.UserOpt = std::make_unique<frmUserOpt>(ctx);
    UserOptForm(ctx).Form_Load();

    // Fills the users and counts directly, without raising events. The tree is created later and
    // first sees them in FillUserlist.
    for (int i = 0; i < kUsers; ++i) {
        const UserPtr user = makeUser(i);
        ctx.Users.add(user->HostIp, user);
        ctx.GroupCounts.set(user->GroupName, ctx.GroupCounts.value(user->GroupName) + 1);
    }
    // The remembered users: the first 100 are on line too, the rest are not.
    for (int i = 0; i < kOffline; ++i) {
        // For i of 100 or more, n runs from 2100 to 2499, so none of these names belongs to a user
        // who is on line.
        const int n = i < 100 ? i : kUsers + i;
        ctx.lvwLastUsers.add(QStringLiteral("USER%1@PC%1").arg(n),
                             LastUserEntry{QStringLiteral("MALE"), QString(), QString()});
    }

    const SkinPictures pictures;
    QTreeWidget widget;
    UserTree tree(ctx, widget, pictures);
    // Connects only after the initial fill. From here on, logIn and logOut reach the tree through
    // these signals.
    QObject::connect(ctx.gEvent.get(), &clsEvent::Usermodify, &tree, &UserTree::mEvent_Usermodify);
    QObject::connect(ctx.gEvent.get(), &clsEvent::Groupmodify, &tree,
                     &UserTree::mEvent_Groupmodify);
    widget.resize(300, 600);
    widget.show();

    std::vector<double> rebuilds;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        tree.FillUserlist();
        // Converts nanoseconds to microseconds.
        rebuilds.push_back(t.nsecsElapsed() / 1000.0);
    }
    int nodes = 0;
    // Counts every item in the widget, groups included, after the last rebuild.
    for (QTreeWidgetItemIterator it(&widget); *it; ++it)
        ++nodes;

    // A newcomer logs in and out again; a remembered user logs out into the
    // offline group and back in.
    const UserPtr newcomer = makeUser(kUsers + kOffline + 1);
    // makeUser(7) is used only to compute the address. The shared object that is actually on line
    // is looked up by it. User 7 is also among the first 100 remembered users.
    const UserPtr remembered = ctx.Users.value(makeUser(7)->HostIp);
    std::vector<double> logins;
    std::vector<double> logouts;
    std::vector<double> toOffline;
    std::vector<double> fromOffline;
    // Each round ends in the state it began in: the newcomer is out and the remembered user is in.
    // This keeps the rounds comparable.
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer t;
        t.start();
        logIn(ctx, newcomer);
        // Users who come on line wait to be put in together; this one goes in now.
        tree.PutInWaitingUsers();
        logins.push_back(t.nsecsElapsed() / 1000.0);
        t.restart();
        logOut(ctx, newcomer);
        // The log-out timings contain no PutInWaitingUsers call. Only the log-ins wait to be put
        // in.
        logouts.push_back(t.nsecsElapsed() / 1000.0);
        t.restart();
        logOut(ctx, remembered);
        toOffline.push_back(t.nsecsElapsed() / 1000.0);
        t.restart();
        logIn(ctx, remembered);
        tree.PutInWaitingUsers();
        fromOffline.push_back(t.nsecsElapsed() / 1000.0);
    }

    const Figures rebuild = figures(rebuilds);
    std::printf("tree: %d users on line in %d departments, %d remembered (%d nodes)\n", kUsers,
                kGroups, kOffline, nodes);
    std::printf("  full rebuild           median %9.0f us   p99 %9.0f us\n", rebuild.median,
                rebuild.p99);
    const std::pair<const char *, std::vector<double> *> events[] = {
        {"log-in (new user)", &logins},
        {"log-out", &logouts},
        {"log-out into offline", &toOffline},
        {"log-in from offline", &fromOffline}};
    for (const auto &[name, samples] : events) {
        const Figures f = figures(*samples);
        std::printf("  %-22s median %9.1f us   p99 %9.1f us\n", name, f.median, f.p99);
    }
    return 0;
}
