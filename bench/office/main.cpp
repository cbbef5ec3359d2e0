// An office of fifty starting at nine: real copies of velmora, each in a
// network namespace of its own, all joined on one bridge as the desks of one
// office are on one switch, bound to their own address and broadcasting to
// the office's broadcast address. They start one after another within a
// minute, with their pop-ups on (the default); they sit idle until each goes
// "Idle" by itself; then each is asked to end with SIGTERM, one after
// another within ten seconds.
//
// Who said what is read off the bridge itself (every record crosses it); who
// knows whom is what each copy tells its add-in when asked for its user list.
// Figures: how long after the last start everyone knows everyone, how long
// after its start each copy's log-in leaves, how long each copy takes to end
// and to say its log-out, the idle status changes said against those due,
// the log-outs missing, the pop-up processes, each namespace's UDP send
// buffer errors, and the CPU each copy spent.
//
// The desks' neighbour tables start cold, as an office's do in the morning:
// each desk finds the others' hardware addresses as it first sends to them.
// The machine's table, which all its namespaces share, is raised for the run
// to hold every desk's, and put back as found at its end (NeighbourRoom).
//
// The office runs at rest, then once more beside a busy desk (stress-ng on
// every processor, BenchLoad), in a run of its own so that nothing of the
// first is left: every goal line says which.
//
// Usage: bench_office [desks=50] [--spread seconds=60] [--stop-spread seconds=10]
//                     [--no-idle] [--no-popups] [--warm-tables] [--rest | --busy]
// It needs to be root in a network namespace of its own (scripts/bench runs
// it so); elsewhere it says why it cannot run and stops.
#include "BridgeTap.h"
#include "NeighbourRoom.h"
#include "OfficeNetwork.h"
#include "PopupCensus.h"
#include "bench/BenchLoad.h"

#include "core/MessageRecord.h"
#include "core/ModNotices.h"
#include "core/PluginLink.h"
#include "platform/Cp1252.h"
#include "support/VelmoraProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr double kGoalKnowsAll = 5.0;
constexpr double kGoalLogIn = 1.0;
constexpr double kGoalExit = 1.0;
// The shortest idle period the options offer.
constexpr double kIdleSeconds = 300;

using TapClock = BridgeTap::Clock;
TapClock::time_point gZero;

double now()
{
    return std::chrono::duration<double>(TapClock::now() - gZero).count();
}

void sleepUntil(double at)
{
    const double left = at - now();
    if (left > 0)
        QThread::usleep(static_cast<unsigned long>(left * 1e6));
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

double worst(const std::vector<double> &v)
{
    return v.empty() ? -1 : *std::max_element(v.begin(), v.end());
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
               : QStringLiteral("?");
}

const char *kDepartments[] = {"Administration", "Accounts",  "Planning", "Sales",      "Marketing",
                              "Customer Care",  "Reception", "Stores",   "Production", "Despatch"};

struct Desk
{
    QString address;
    quint32 ip = 0;
    std::unique_ptr<QTemporaryDir> home;
    pid_t pid = -1;
    double startAt = -1;
    double knowsAllAt = -1;
    double termAt = -1;
    double exitAt = -1;
    double cpuSeconds = 0;   // the copy's own threads
    double popupSeconds = 0; // its pop-ups, once ended
};

// The copy's settings: its name and department, and the add-in link on so
// that the bench can ask for its user list. Everything else at its default.
bool writeSettings(const Desk &desk, int i, bool popups)
{
    const QString folder = desk.home->path() + QStringLiteral("/.config/Velmora");
    QDir().mkpath(folder);
    QDir().mkpath(desk.home->path() + QStringLiteral("/run"));
    QFile::setPermissions(desk.home->path() + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile ini(folder + QStringLiteral("/Velmora.ini"));
    const QByteArray text = "[Options]\nPlugIn=1\nDisplayName=Desk " + QByteArray::number(i) +
                            "\nGroupName=" + kDepartments[i % 10] + "\n" +
                            (popups ? "" : "GenOptUser=0\n") + "[Settings]\nFirstRun=Ok\n";
    return ini.open(QIODevice::WriteOnly) && ini.write(text) == text.size();
}

// Starts the copy inside the desk's namespace; its output goes to log.txt in
// its home.
pid_t startCopy(const Desk &desk, int i, int nsFd)
{
    const QString home = desk.home->path();
    std::map<std::string, std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    const auto set = [&](const char *key, const QString &value) {
        env[key] = value.toStdString();
    };
    set("HOME", home);
    set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    set("XDG_RUNTIME_DIR", home + QStringLiteral("/run"));
    set("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    set("VELMORA_BIND_ADDRESS", desk.address);
    set("VELMORA_BROADCAST", QString::fromLatin1(OfficeNetwork::kBroadcast));
    set("VELMORA_HOSTNAME", QStringLiteral("DESK%1").arg(i));
    set("VELMORA_SESSION_DRYRUN", QStringLiteral("1"));
    env.erase("DISPLAY");
    std::vector<std::string> entries;
    for (const auto &[key, value] : env)
        entries.push_back(key + "=" + value);
    std::vector<char *> envp;
    for (std::string &entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string program = VelmoraProcess::programPath().toStdString();
    std::string arg0 = program, arg1 = "/m";
    char *argv[] = {arg0.data(), arg1.data(), nullptr};
    const int log = open((home + QStringLiteral("/log.txt")).toLocal8Bit().constData(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        UnblockEndSignals();
        if (setns(nsFd, CLONE_NEWNET) != 0)
            _exit(126);
        const int quiet = open("/dev/null", O_RDONLY);
        dup2(quiet, 0);
        dup2(log, 1);
        dup2(log, 2);
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    ::close(log);
    return pid;
}

// A socket made inside a desk's namespace; -1 when refused.
int socketIn(int nsFd, int type)
{
    const int home = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    int fd = -1;
    if (home >= 0 && setns(nsFd, CLONE_NEWNET) == 0) {
        fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
        if (setns(home, CLONE_NEWNET) != 0)
            qFatal("cannot return to the bench's own network namespace");
    }
    if (home >= 0)
        ::close(home);
    return fd;
}

// The addresses in a user list the copy gives its add-in, once the list has
// come whole; nothing while it has not.
std::optional<std::set<QString>> listedAddresses(const QByteArray &stream)
{
    const QByteArray start = QByteArray("ULT\x81;ULT");
    const qsizetype at = stream.indexOf(start);
    if (at < 0)
        return std::nullopt;
    const qsizetype end = stream.indexOf('\x81', at + 4);
    if (end < 0)
        return std::nullopt;
    std::set<QString> addresses;
    const QString list = Cp1252::toUnicode(stream.mid(at + 4, end - at - 4));
    for (const QString &entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        addresses.insert(entry.section(QLatin1Char('|'), 2, 2));
    return addresses;
}

// Asks every copy that did not yet list all others for its user list, again
// and again, until all do or the deadline passes; notes when each first did.
void watchWhoKnowsWhom(std::vector<Desk> &desks, const OfficeNetwork &net, double deadline)
{
    MessageRecord ult;
    ult.f0 = QStringLiteral("ULT");
    const QByteArray request = Cp1252::fromUnicode(BuildMessage(ult));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(PluginLink::kPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    while (now() < deadline) {
        struct Asked
        {
            int desk;
            int fd;
            bool sent;
            QByteArray got;
        };
        std::vector<Asked> asked;
        for (int i = 0; i < int(desks.size()); ++i) {
            if (desks[size_t(i)].knowsAllAt >= 0)
                continue;
            const int fd = socketIn(net.namespaceFd(i), SOCK_STREAM | SOCK_NONBLOCK);
            if (fd < 0)
                continue;
            if (connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0 &&
                errno != EINPROGRESS) {
                ::close(fd);
                continue;
            }
            asked.push_back({i, fd, false, {}});
        }
        if (asked.empty())
            return;
        const double round = now();
        while (now() < round + 1.0) {
            std::vector<pollfd> fds;
            for (const Asked &a : asked)
                fds.push_back({a.fd, short(a.sent ? POLLIN : POLLOUT), 0});
            if (poll(fds.data(), nfds_t(fds.size()), 50) <= 0)
                continue;
            for (size_t k = 0; k < asked.size(); ++k) {
                Asked &a = asked[k];
                if (!fds[k].revents || a.fd < 0)
                    continue;
                if (!a.sent) {
                    a.sent = send(a.fd, request.constData(), size_t(request.size()),
                                  MSG_NOSIGNAL) == request.size();
                    if (!a.sent) {
                        ::close(a.fd);
                        a.fd = -1;
                    }
                    continue;
                }
                char buffer[65536];
                const ssize_t n = recv(a.fd, buffer, sizeof buffer, 0);
                if (n > 0)
                    a.got.append(buffer, int(n));
                const std::optional<std::set<QString>> list = listedAddresses(a.got);
                if (n <= 0 || list) {
                    ::close(a.fd);
                    a.fd = -1;
                }
                if (!list)
                    continue;
                Desk &d = desks[size_t(a.desk)];
                int others = 0;
                for (const Desk &other : desks)
                    others += &other != &d && list->count(other.address) ? 1 : 0;
                if (others == int(desks.size()) - 1)
                    d.knowsAllAt = now();
            }
            if (std::all_of(asked.begin(), asked.end(), [](const Asked &a) { return a.fd < 0; }))
                break;
        }
        for (const Asked &a : asked) {
            if (a.fd >= 0)
                ::close(a.fd);
        }
        sleepUntil(round + 0.1);
    }
}

// CPU seconds of the process itself and of its ended children.
std::pair<double, double> cpuOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {0, 0};
    const QByteArray line = stat.readAll();
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double tick = double(sysconf(_SC_CLK_TCK));
    // Fields 14 to 17 of the line: utime, stime, cutime, cstime.
    return {(f.value(11).toDouble() + f.value(12).toDouble()) / tick,
            (f.value(13).toDouble() + f.value(14).toDouble()) / tick};
}

// One counter of the lines of /proc/net/snmp that start with group, e.g. "Udp:".
long snmpCounter(const QString &snmp, const QString &group, const QString &name)
{
    QStringList heads, values;
    for (const QString &line : snmp.split(QLatin1Char('\n'))) {
        if (!line.startsWith(group + QLatin1Char(' ')))
            continue;
        (heads.isEmpty() ? heads : values) = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    const qsizetype at = heads.indexOf(name);
    return at < 0 ? -1 : values.value(at).toLong();
}

// The times the kernel's neighbour table was full (every CPU's line of
// /proc/net/stat/arp_cache added up). The table is the machine's, shared by
// every network namespace: an office of desks in namespaces of one machine
// needs an entry for each desk and colleague, far more than one machine of a
// real office ever holds.
long neighbourTableFulls()
{
    QFile stat(QStringLiteral("/proc/net/stat/arp_cache"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = stat.readAll().split('\n');
    const qsizetype at = lines.value(0).simplified().split(' ').indexOf("table_fulls");
    long fulls = 0;
    for (qsizetype i = 1; at >= 0 && i < lines.size(); ++i)
        fulls += lines.at(i).simplified().split(' ').value(at).toLong(nullptr, 16);
    return at < 0 ? -1 : fulls;
}

struct Options
{
    int desks = 50;
    double spread = 60;
    double stopSpread = 10;
    bool idle = true;
    bool popups = true;
    bool warmTables = false;
    // Which runs: both (the default: at rest, then busy), or one of them.
    bool rest = true;
    bool busy = true;
};

Options parse(QStringList args)
{
    Options o;
    const auto take = [&](const char *name, double &value) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        if (at >= 0 && at + 1 < args.size()) {
            value = args.at(at + 1).toDouble();
            args.remove(at, 2);
        }
    };
    take("--spread", o.spread);
    take("--stop-spread", o.stopSpread);
    o.idle = args.removeAll(QStringLiteral("--no-idle")) == 0;
    o.popups = args.removeAll(QStringLiteral("--no-popups")) == 0;
    o.warmTables = args.removeAll(QStringLiteral("--warm-tables")) > 0;
    if (args.removeAll(QStringLiteral("--rest")) > 0)
        o.busy = false;
    else if (args.removeAll(QStringLiteral("--busy")) > 0)
        o.rest = false;
    if (!args.isEmpty())
        o.desks = std::max(2, args.first().toInt());
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    // Before any thread: the signals that end the bench go to the one that
    // puts the machine's table back first.
    NeighbourRoom room;
    QCoreApplication app(argc, argv);
    const Options o = parse(app.arguments().mid(1));
    if (o.rest && o.busy) {
        // At rest here, then busy in a run of its own, whose lines follow.
        std::fflush(stdout);
        QStringList args = app.arguments().mid(1);
        QStringList rest = args, busy = args;
        rest << QStringLiteral("--rest");
        busy << QStringLiteral("--busy");
        const int atRest = QProcess::execute(app.applicationFilePath(), rest);
        const int busyRun = QProcess::execute(app.applicationFilePath(), busy);
        return atRest != 0 ? atRest : busyRun;
    }
    // A busy desk for the busy run, started before the office and ended after it.
    const BenchLoad load(o.busy ? QThread::idealThreadCount() : 0);
    const QString phase =
        o.busy ? QStringLiteral("busy, beside ") + load.how() : QStringLiteral("at rest");
    const char *run = o.busy ? "busy" : "at rest";
    gZero = TapClock::now();
    std::printf("office of %d copies, started over %.0f s, neighbour tables %s, %s (load %s)\n",
                o.desks, o.spread, o.warmTables ? "filled first" : "cold", qPrintable(phase),
                qPrintable(loadAverage()));
    // Every desk's entries for its colleagues, twice over: those still being
    // resolved count too, and the rest of the machine keeps its own room.
    const QString unraised = room.raise(2L * o.desks * o.desks);
    if (unraised.isEmpty())
        std::printf("the machine's neighbour table, shared by every namespace: found %s, raised "
                    "to %s for the run\n",
                    qPrintable(room.found()), qPrintable(room.raised()));
    else
        std::printf("the machine's neighbour table stays as it is: %s\n", qPrintable(unraised));
    OfficeNetwork net;
    const QString refused = net.build(o.desks, o.warmTables);
    if (!refused.isEmpty()) {
        std::printf("office: skipped: %s\n", qPrintable(refused));
        return 0;
    }
    const long tableFullsBefore = neighbourTableFulls();
    BridgeTap tap;
    if (!tap.start(OfficeNetwork::kBridge, gZero)) {
        std::printf("office: skipped: the bridge cannot be tapped\n");
        return 0;
    }
    PopupCensus popups(ModNotices::kGreetingProgram.toLatin1());
    popups.start();

    std::vector<Desk> desks(size_t(o.desks));
    std::map<quint32, int> deskOf;
    for (int i = 0; i < o.desks; ++i) {
        Desk &d = desks[size_t(i)];
        d.address = OfficeNetwork::address(i);
        d.ip = QHostAddress(d.address).toIPv4Address();
        deskOf[d.ip] = i;
        d.home = std::make_unique<QTemporaryDir>();
        if (!writeSettings(d, i, o.popups)) {
            std::printf("office: cannot write the settings of desk %d\n", i);
            return 1;
        }
    }

    // Nine o'clock: one after another.
    const double first = now() + 0.5;
    for (int i = 0; i < o.desks; ++i) {
        sleepUntil(first + o.spread * i / std::max(1, o.desks - 1));
        Desk &d = desks[size_t(i)];
        d.startAt = now();
        d.pid = startCopy(d, i, net.namespaceFd(i));
    }
    const double lastStart = desks.back().startAt;
    watchWhoKnowsWhom(desks, net, lastStart + 60);

    // The office sits idle until every copy has gone "Idle" by itself.
    const auto idleSaid = [&] {
        std::set<std::pair<quint32, quint32>> pairs;
        for (const BridgeTap::Record &r : tap.records()) {
            if (qstrncmp(r.command, "CST", 3) == 0 && deskOf.count(r.from) && deskOf.count(r.to) &&
                r.from != r.to && r.firstField.compare("Idle", Qt::CaseInsensitive) == 0)
                pairs.insert({r.from, r.to});
        }
        return int(pairs.size());
    };
    const int idleDue = o.desks * (o.desks - 1);
    if (o.idle) {
        while (now() < lastStart + kIdleSeconds + 30 && idleSaid() < idleDue)
            QThread::sleep(1);
        QThread::sleep(1);
    }

    // Five o'clock: each copy is asked to end, and seen ending, one after
    // another.
    const double stopAt = now();
    int asked = 0, running = o.desks;
    while (running > 0 && now() < stopAt + o.stopSpread + 20) {
        if (asked < o.desks && now() >= stopAt + o.stopSpread * asked / (o.desks - 1)) {
            Desk &d = desks[size_t(asked++)];
            std::tie(d.cpuSeconds, std::ignore) = cpuOf(d.pid);
            d.termAt = now();
            kill(d.pid, SIGTERM);
        }
        for (Desk &d : desks) {
            if (d.termAt < 0 || d.exitAt >= 0)
                continue;
            // The ended children's CPU, read while the copy can still be read.
            const double children = cpuOf(d.pid).second;
            int status = 0;
            if (waitpid(d.pid, &status, WNOHANG) == d.pid) {
                d.exitAt = now();
                d.popupSeconds = children;
                --running;
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    std::printf("desk %d ended with status %d\n", int(&d - desks.data()), status);
            }
        }
        QThread::usleep(2000);
    }
    for (Desk &d : desks) {
        if (d.exitAt < 0 && d.pid > 0) {
            kill(d.pid, SIGKILL);
            waitpid(d.pid, nullptr, 0);
        }
    }
    QThread::msleep(300);
    tap.stop();
    popups.stop();
    if (unraised.isEmpty()) {
        room.restore();
        std::printf("the machine's neighbour table put back as found: %s\n",
                    qPrintable(room.found()));
    }
    const std::vector<BridgeTap::Record> records = tap.records();
    const QString loadAfter = loadAverage();

    // Log-ins: the first LGN of each desk after its start.
    std::vector<double> logIn;
    int noLogIn = 0;
    std::vector<double> firstQut(desks.size(), -1), lastQut(desks.size(), -1);
    std::vector<std::set<quint32>> qutTo(desks.size());
    // For each desk, the peers whose QUT reached it, and when.
    std::vector<std::map<quint32, double>> qutFrom(desks.size());
    std::vector<double> lgnAt(desks.size(), -1);
    for (const BridgeTap::Record &r : records) {
        const auto from = deskOf.find(r.from);
        if (from == deskOf.end())
            continue;
        const size_t i = size_t(from->second);
        if (qstrncmp(r.command, "LGN", 3) == 0 && lgnAt[i] < 0 && r.at >= desks[i].startAt)
            lgnAt[i] = r.at;
        if (qstrncmp(r.command, "QUT", 3) == 0 && deskOf.count(r.to)) {
            if (firstQut[i] < 0)
                firstQut[i] = r.at;
            lastQut[i] = r.at;
            qutTo[i].insert(r.to);
            qutFrom[size_t(deskOf[r.to])].emplace(r.from, r.at);
        }
    }
    for (size_t i = 0; i < desks.size(); ++i) {
        if (lgnAt[i] < 0)
            ++noLogIn;
        else
            logIn.push_back(lgnAt[i] - desks[i].startAt);
    }

    // Log-outs: every peer still running when a desk ends hears its QUT. A
    // peer whose own QUT reached the desk before the desk began its own (or,
    // when it said none, before it ended) is rightly no longer known.
    int qutDue = 0, qutMissing = 0, silent = 0;
    std::vector<double> exits, quts;
    int notEnded = 0;
    for (size_t i = 0; i < desks.size(); ++i) {
        const Desk &d = desks[i];
        const double before = firstQut[i] >= 0 ? firstQut[i] : d.exitAt;
        for (const Desk &peer : desks) {
            if (&peer == &d)
                continue;
            const auto heard = qutFrom[i].find(peer.ip);
            if (heard != qutFrom[i].end() && heard->second < before)
                continue;
            ++qutDue;
            if (!qutTo[i].count(peer.ip))
                ++qutMissing;
        }
        if (qutTo[i].empty())
            ++silent;
        if (d.exitAt < 0)
            ++notEnded;
        else
            exits.push_back(d.exitAt - d.termAt);
        if (lastQut[i] >= 0)
            quts.push_back(lastQut[i] - d.termAt);
    }

    double knowsAll = -1;
    int unknowing = 0;
    for (const Desk &d : desks) {
        if (d.knowsAllAt < 0)
            ++unknowing;
        knowsAll = std::max(knowsAll, d.knowsAllAt - lastStart);
    }
    std::vector<double> cpu, popupCpu;
    for (const Desk &d : desks) {
        cpu.push_back(d.cpuSeconds);
        popupCpu.push_back(d.popupSeconds);
    }
    long sndbuf = 0, worstSndbuf = 0, rcvbuf = 0, outDiscards = 0;
    for (int i = 0; i < o.desks; ++i) {
        const QString snmp = net.procNet(i, "snmp");
        const long s = snmpCounter(snmp, QStringLiteral("Udp:"), QStringLiteral("SndbufErrors"));
        sndbuf += std::max(0L, s);
        worstSndbuf = std::max(worstSndbuf, s);
        rcvbuf +=
            std::max(0L, snmpCounter(snmp, QStringLiteral("Udp:"), QStringLiteral("RcvbufErrors")));
        // Sends the kernel turned away on the way out (ENOBUFS: the
        // interface's input queue on the far side of the veth was full).
        outDiscards +=
            std::max(0L, snmpCounter(snmp, QStringLiteral("Ip:"), QStringLiteral("OutDiscards")));
    }

    std::printf("records seen on the bridge: %zu (%u lost by the tap)\n", records.size(),
                tap.dropped());
    // Sends the machine's shared table refused are the simulation's, not the
    // program's: the lines they spoil are not measured.
    const long tableFulls = neighbourTableFulls() - tableFullsBefore;
    const bool spoiled = tableFulls > 0 && !unraised.isEmpty();
    if (tableFulls > 0)
        std::printf("the machine's neighbour table, shared by every namespace, was full %ld "
                    "times: the desks' sends to colleagues not in it were refused (raise "
                    "net.ipv4.neigh.default.gc_thresh2 and gc_thresh3 above %d for a cold office "
                    "of %d on one machine)\n",
                    tableFulls, o.desks * (o.desks - 1), o.desks);
    std::vector<double> knew;
    for (const Desk &d : desks) {
        if (d.knowsAllAt >= 0)
            knew.push_back(d.knowsAllAt - lastStart);
    }
    std::printf("copies that listed all others: %zu, median %.0f ms after the last start, the "
                "last %.0f ms after it\n",
                knew.size(), median(knew) * 1000, worst(knew) * 1000);
    if (spoiled)
        std::printf("everyone knows everyone, %s: not measured, the machine's neighbour table was "
                    "full and could not be raised\n",
                    run);
    else if (unknowing > 0)
        std::printf("everyone knows everyone, %s: %d of %d copies never listed all others within "
                    "60 s of the last start [goal < %.0f ms: NOT met]\n",
                    run, unknowing, o.desks, kGoalKnowsAll * 1000);
    else
        std::printf(
            "everyone knows everyone, %s: %.0f ms after the last start [goal < %.0f ms: %s]\n", run,
            knowsAll * 1000, kGoalKnowsAll * 1000, verdict(knowsAll <= kGoalKnowsAll));
    std::printf("log-in after the start, %s: median %.0f ms, worst %.0f ms, %d never sent "
                "[goal < %.0f ms: %s]\n",
                run, median(logIn) * 1000, worst(logIn) * 1000, noLogIn, kGoalLogIn * 1000,
                verdict(noLogIn == 0 && worst(logIn) <= kGoalLogIn));
    if (o.idle)
        std::printf("idle status said, %s: %d of %d [goal all: %s]\n", run, idleSaid(), idleDue,
                    verdict(idleSaid() == idleDue));
    std::printf("end after SIGTERM, %s: median %.0f ms, worst %.0f ms, %d never ended "
                "[goal < %.0f ms: %s]\n",
                run, median(exits) * 1000, worst(exits) * 1000, notEnded, kGoalExit * 1000,
                verdict(notEnded == 0 && worst(exits) <= kGoalExit));
    std::printf("last log-out said after SIGTERM, %s: median %.0f ms, worst %.0f ms [goal < %.0f "
                "ms: %s]\n",
                run, median(quts) * 1000, worst(quts) * 1000, kGoalExit * 1000,
                verdict(!quts.empty() && worst(quts) <= kGoalExit));
    // Where the slowest end spent its time: before its first log-out, between
    // its first and last, or after the last.
    const auto slowest =
        std::max_element(desks.begin(), desks.end(), [](const Desk &a, const Desk &b) {
            return a.exitAt - a.termAt < b.exitAt - b.termAt;
        });
    if (slowest != desks.end() && slowest->exitAt >= 0) {
        const size_t i = size_t(slowest - desks.begin());
        std::printf("slowest end: desk %zu, asked at +%.1f s; first log-out after %.0f ms, last "
                    "after %.0f ms, ended after %.0f ms\n",
                    i, slowest->termAt - stopAt, (firstQut[i] - slowest->termAt) * 1000,
                    (lastQut[i] - slowest->termAt) * 1000,
                    (slowest->exitAt - slowest->termAt) * 1000);
    }
    std::printf("log-outs missing, %s: %d of %d due, %d copies said none [goal 0: %s]\n", run,
                qutMissing, qutDue, silent, verdict(qutMissing == 0));
    // A send that finds the buffer full is kept and goes out later; what a
    // copy gave up on it says in its log.
    int givenUp = 0;
    QByteArray firstGivenUp;
    for (const Desk &d : desks) {
        QFile log(d.home->path() + QStringLiteral("/log.txt"));
        if (!log.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (!line.contains("UDP sends dropped"))
                continue;
            ++givenUp;
            if (firstGivenUp.isEmpty())
                firstGivenUp = line.trimmed();
        }
    }
    if (!firstGivenUp.isEmpty())
        std::printf("the first record given up, as its copy said: %s\n", firstGivenUp.constData());
    std::printf("sends that found the socket's buffer full (kept, sent later): %ld in all, %ld "
                "at most in one namespace; receive buffer errors %ld\n",
                sndbuf, worstSndbuf, rcvbuf);
    if (spoiled)
        std::printf("copies that gave up on a record of theirs, %s: %d, not measured (the "
                    "machine's neighbour table was full)\n",
                    run, givenUp);
    else
        std::printf("copies that gave up on a record of theirs, %s: %d [goal 0: %s]\n", run,
                    givenUp, verdict(givenUp == 0));
    std::printf("sends turned away by the desks' kernels (IP OutDiscards): %ld\n", outDiscards);
    std::printf("pop-up processes: %d in all, %d alive at once; their CPU %.1f s median per copy\n",
                popups.started(), popups.mostAtOnce(), median(popupCpu));
    std::printf("CPU per copy before SIGTERM: median %.2f s, worst %.2f s (%.1f ms per peer)\n",
                median(cpu), worst(cpu), median(cpu) * 1000 / std::max(1, o.desks - 1));
    std::printf("load at the end %s\n", qPrintable(loadAfter));
    return 0;
}
