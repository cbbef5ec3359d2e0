// How soon the program is there after it is started: from the exec of the
// real velmora program to its first LGN on the wire, and to its main window
// mapped on screen, beside a plain Qt program that binds its socket, sends
// one record and shows a window (startup_plain): once with an empty window,
// once with a window that lays out text (a menu bar, a tree of one group and
// one user, a status line), as every real main window does. The window's goal
// is taken against the second; the log-in's against the first, whose path to
// the record is the same. They start in turn on a desktop of the bench's own
// (Xvfb, openbox, trayer, a session bus), at rest and on a busy machine
// (stress-ng); medians of the rounds, not counting a first start of each that
// fills the caches. A single start varies by a quarter on a shared machine,
// and the median of 15 rounds still moved the ratio by 0.1 from one run of
// the same build to the next: the median is taken of 31 rounds by default.
// Usage: bench_startup [rounds=31] [--load workers]   (--load 0: at rest only)
#include "bench/BenchDesktop.h"
#include "bench/BenchLoad.h"
#include "bench/BenchPeerSocket.h"
#include "support/VelmoraProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSet>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char *kCopyAddress = "127.0.0.2";
const char *kListenAddress = "127.0.0.3";
constexpr double kGoalLogInRatio = 1.2;
constexpr double kGoalWindowRatio = 1.1;
constexpr int kTimeoutMs = 20000;

// Watches the window manager's list of client windows for a new one that is
// mapped.
class MapWatch
{
public:
    explicit MapWatch(const QString &display)
    {
        mConnection = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(mConnection))
            return;
        mRoot = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
        mClientList = atom("_NET_CLIENT_LIST");
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(mConnection, mRoot, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(mConnection);
        mDesk = clients();
    }
    ~MapWatch() { xcb_disconnect(mConnection); }
    bool ok() const { return !xcb_connection_has_error(mConnection); }
    int fd() const { return xcb_get_file_descriptor(mConnection); }

    // The clients there before the program starts. The window manager drops
    // an ended program's windows from its list a moment after the program
    // has gone, and the next program's window can take the same id: the list
    // is first let go back to the desk's own (for a second at most).
    void remember()
    {
        QElapsedTimer waited;
        waited.start();
        while (clients() != mDesk && waited.elapsed() < 1000)
            QThread::msleep(5);
        mKnown = clients();
    }

    // Takes the events waiting; true once a client that was not there is mapped.
    bool newClientMapped()
    {
        bool look = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(mConnection)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t *>(event)->atom == mClientList)
                look = true;
            if (type == XCB_MAP_NOTIFY)
                look = true;
            free(event);
        }
        if (!look)
            return false;
        for (xcb_window_t w : clients()) {
            if (mKnown.contains(w))
                continue;
            if (viewable(w))
                return true;
            // Told when it is mapped; looked at again, as it may have been
            // mapped before the request to be told reached the server.
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(mConnection, w, XCB_CW_EVENT_MASK, &mask);
            if (viewable(w))
                return true;
        }
        return false;
    }

private:
    bool viewable(xcb_window_t w)
    {
        xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(
            mConnection, xcb_get_window_attributes(mConnection, w), nullptr);
        const bool out = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return out;
    }
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }
    QSet<xcb_window_t> clients()
    {
        QSet<xcb_window_t> out;
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            mConnection,
            xcb_get_property(mConnection, 0, mRoot, mClientList, XCB_ATOM_WINDOW, 0, 4096),
            nullptr);
        if (!r)
            return out;
        const auto *w = static_cast<const xcb_window_t *>(xcb_get_property_value(r));
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
            out.insert(w[i]);
        free(r);
        return out;
    }

    xcb_connection_t *mConnection = nullptr;
    xcb_window_t mRoot = 0;
    xcb_atom_t mClientList = XCB_ATOM_NONE;
    QSet<xcb_window_t> mKnown;
    QSet<xcb_window_t> mDesk;
};

struct Start
{
    double logInMs = -1;
    double windowMs = -1;
};

// Starts the process and times its first LGN and its window; ends it.
Start timeStart(QProcess &process, const QString &program, const QStringList &arguments,
                int listener, MapWatch &watch)
{
    Start out;
    char buf[65536];
    while (recv(listener, buf, sizeof buf, MSG_DONTWAIT) >= 0) {
    }
    watch.remember();
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    pollfd fds[2] = {{listener, POLLIN, 0}, {watch.fd(), POLLIN, 0}};
    while ((out.logInMs < 0 || out.windowMs < 0) && clock.elapsed() < kTimeoutMs) {
        poll(fds, 2, 10);
        ssize_t got;
        while ((got = recv(listener, buf, sizeof buf, MSG_DONTWAIT)) >= 0) {
            if (got >= 3 && qstrnicmp(buf, "LGN", 3) == 0 && out.logInMs < 0)
                out.logInMs = clock.nsecsElapsed() / 1e6;
        }
        if (out.windowMs < 0 && watch.newClientMapped())
            out.windowMs = clock.nsecsElapsed() / 1e6;
    }
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(5000);
    return out;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int workers = std::max(6, QThread::idealThreadCount() - 2);
    if (const qsizetype at = args.indexOf(QStringLiteral("--load")); at >= 0) {
        workers = args.value(at + 1).toInt();
        args.remove(at, std::min<qsizetype>(2, args.size() - at));
    }
    const int rounds = args.size() > 0 ? args[0].toInt() : 31;

    BenchDesktop desktop;
    if (desktop.display().isEmpty()) {
        std::printf("no X server (Xvfb): not measured\n");
        return 0;
    }
    MapWatch watch(desktop.display());
    const int listener = openPeer(QString::fromLatin1(kListenAddress));
    if (!watch.ok() || listener < 0) {
        std::printf("cannot watch the desktop or the wire\n");
        return 1;
    }

    // One user's home for every start, as on a desk: not the first run.
    VelmoraProcess copy(QString::fromLatin1(kCopyAddress), QString::fromLatin1(kListenAddress));
    QProcessEnvironment env = copy.process().processEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), desktop.display());
    if (!desktop.sessionBus().isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), desktop.sessionBus());
    copy.process().setProcessEnvironment(env);
    QDir().mkpath(QFileInfo(copy.settingsFile()).path());
    {
        QFile ini(copy.settingsFile());
        if (!ini.open(QIODevice::WriteOnly) || ini.write("[Settings]\nFirstRun=Ok\n") < 0)
            return 1;
    }
    QProcess plain;
    plain.setProcessEnvironment(env);
    plain.setStandardOutputFile(QProcess::nullDevice());
    plain.setStandardErrorFile(QProcess::nullDevice());

    const auto startCopy = [&] {
        return timeStart(copy.process(), VelmoraProcess::programPath(), {}, listener, watch);
    };
    const auto startPlain = [&] {
        return timeStart(plain, QStringLiteral(STARTUP_PLAIN_PATH), {}, listener, watch);
    };
    const auto startPlainText = [&] {
        return timeStart(plain, QStringLiteral(STARTUP_PLAIN_PATH), {QStringLiteral("--text")},
                         listener, watch);
    };

    for (const bool busy : {false, true}) {
        if (busy && workers <= 0)
            continue;
        const BenchLoad load(busy ? workers : 0);
        if (busy && !load.running()) {
            std::printf("cannot start stress-ng: no figures on a busy machine\n");
            continue;
        }
        startPlain();
        startPlainText();
        startCopy();
        std::vector<double> plainLogIn, plainWindow, textLogIn, textWindow, copyLogIn, copyWindow;
        std::vector<double> loads;
        for (int round = 0; round < rounds; ++round) {
            const Start p = startPlain();
            const Start t = startPlainText();
            const Start c = startCopy();
            std::printf("  %s round %d (load %.1f): plain Qt program LGN %.0f ms, window %.0f "
                        "ms; with text LGN %.0f ms, window %.0f ms; velmora LGN %.0f ms, "
                        "window %.0f ms\n",
                        busy ? "busy" : "rest", round + 1, BenchLoad::average(), p.logInMs,
                        p.windowMs, t.logInMs, t.windowMs, c.logInMs, c.windowMs);
            std::fflush(stdout);
            loads.push_back(BenchLoad::average());
            plainLogIn.push_back(p.logInMs);
            plainWindow.push_back(p.windowMs);
            textLogIn.push_back(t.logInMs);
            textWindow.push_back(t.windowMs);
            copyLogIn.push_back(c.logInMs);
            copyWindow.push_back(c.windowMs);
        }
        const double pl = median(plainLogIn), ew = median(plainWindow);
        const double tl = median(textLogIn), pw = median(textWindow);
        const double cl = median(copyLogIn), cw = median(copyWindow);
        const double lr = pl > 0 && cl > 0 ? cl / pl : -1;
        const double wr = pw > 0 && cw > 0 ? cw / pw : -1;
        const double loadMedian = median(loads);
        std::printf("start-up, %s (median of %d, load %.1f): first LGN on the wire %.0f ms after "
                    "exec, plain Qt program %.0f ms, %.2f times [goal <= %.1f: %s]\n",
                    busy ? "busy machine" : "at rest", rounds, loadMedian, cl, pl, lr,
                    kGoalLogInRatio, verdict(lr > 0 && lr <= kGoalLogInRatio));
        std::printf("start-up, %s (median of %d, load %.1f): main window mapped %.0f ms after "
                    "exec, plain Qt program's window with text %.0f ms, %.2f times [goal <= %.1f: "
                    "%s]\n",
                    busy ? "busy machine" : "at rest", rounds, loadMedian, cw, pw, wr,
                    kGoalWindowRatio, verdict(wr > 0 && wr <= kGoalWindowRatio));
        std::printf("start-up, %s (median of %d), beside them: the plain program with text sent "
                    "its LGN %.0f ms after exec (%.2f times the empty one's); its empty window "
                    "was mapped %.0f ms after exec (velmora's %.2f times that)\n",
                    busy ? "busy machine" : "at rest", rounds, tl, pl > 0 ? tl / pl : -1, ew,
                    ew > 0 && cw > 0 ? cw / ew : -1);
        std::fflush(stdout);
    }
    close(listener);
    return 0;
}
