// Loading a filter list at start-up: a 1 MB users file (41,000 lines) and a
// 5 MB one, each with CR LF and with LF line ends. Prints the load time of each
// (best of three) and one look-up in the full list.
#include "settings/FilterList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Builds the file line by line until it reaches the asked size, so the last line may run past it.
// Each line has the form "USER<i>@DESK-<i mod 997>|True" or "|False", and every third line (i
// divisible by 3) is True. For example, i = 0 gives "USER0@DESK-0|True", and i = 1000 gives
// "USER1000@DESK-3|False".
QByteArray makeFile(qsizetype bytes, const QByteArray &lineEnd)
{
    QByteArray out;
    for (int i = 0; out.size() < bytes; ++i)
        out += "USER" + QByteArray::number(i) + "@DESK-" + QByteArray::number(i % 997) +
               (i % 3 ? "|False" : "|True") + lineEnd;
    return out;
}

double loadMs(const QString &path, qsizetype *entries)
{
    // Keeps the fastest of three loads, each into a fresh list. The entry count comes from the
    // last round.
    double best = 1e12;
    for (int round = 0; round < 3; ++round) {
        FilterList list(QStringLiteral("Users"));
        QElapsedTimer timer;
        timer.start();
        list.Load(path);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        *entries = list.count();
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VL001.dat"));
    // Each size and line end is written over the same path in turn, so the look-up below loads the
    // last file written: 5 MiB with LF line ends.
    for (const qsizetype size : {qsizetype(1) << 20, qsizetype(5) << 20}) {
        for (const QByteArray &end : {QByteArray("\r\n"), QByteArray("\n")}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(makeFile(size, end));
            file.close();
            qsizetype entries = 0;
            const double ms = loadMs(path, &entries);
            std::printf("load %lld MB, %s lines: %lld entries in %.1f ms\n",
                        static_cast<long long>(size >> 20), end.size() == 2 ? "CR LF" : "LF",
                        static_cast<long long>(entries), ms);
        }
    }

    FilterList list(QStringLiteral("Users"));
    list.Load(path);
    QElapsedTimer timer;
    timer.start();
    constexpr int kLookups = 100000;
    int refused = 0;
    for (int i = 0; i < kLookups; ++i)
        refused += list.IsRefused(QStringLiteral("user%1@desk-%2").arg(i * 7).arg(i * 7 % 997));
    std::printf("look-up in %lld entries: %.2f us each (%d refused)\n",
                static_cast<long long>(list.count()), timer.nsecsElapsed() / 1e3 / kLookups,
                refused);
    return 0;
}
