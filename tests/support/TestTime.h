#pragma once

#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <thread>

// Time bounds of tests. A sanitizer build runs several times slower; its runs
// set VELMORA_TEST_TIME_SCALE so that a bound keeps its meaning there instead
// of failing on the build.
namespace TestTime {

inline int scaled(int ms)
{
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("VELMORA_TEST_TIME_SCALE", &ok);
    return ok && scale > 1 ? ms * scale : ms;
}

// The machine's load over the last minute, per core (0 when unread).
inline double loadPerCore()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const double load = file.readLine().split(' ').value(0).toDouble();
    return load / std::max(1u, std::thread::hardware_concurrency());
}

// A bound on a wait for what a real program does (starts, answers, ends):
// that program shares the machine with everything else, so the bound is
// scaled as above and stretched by the machine's load, never shortened. It
// is generous: it catches a program that does not do it at all, not one
// that is slow.
inline int program(int ms)
{
    return int(scaled(ms) * (1.0 + loadPerCore()));
}

} // namespace TestTime
