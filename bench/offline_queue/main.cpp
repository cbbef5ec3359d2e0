// Times one more queued message on queues of 10, 100 and 1000 entries, beside
// a plain append of the same bytes to a file of the same size.
#include "core/OfflineQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCharFormat>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Every queued entry gets the same text, which includes a CRLF line break, so the entries differ
// only by their posted time.
const QString kMessage = QStringLiteral(
    "Please look at the figures before the meeting tomorrow.\r\nThe second table changed.");

// A new format is built for each call, so every entry is written with the same 10-point size and
// green foreground.
QTextCharFormat messageFormat()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Verdana")});
    f.setFontPointSize(10);
    f.setForeground(QColor(0, 128, 0));
    return f;
}

// Takes the samples by value so that sorting leaves the caller's vector as it was. It needs a
// non-empty vector. With 15 samples it returns index 7, the eighth smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDateTime posted(QDate(2026, 12, 13), QTime(9, 5, 7));
    constexpr int kRounds = 15;
    std::printf("%-8s %14s %14s %7s\n", "entries", "queue (us)", "append (us)", "ratio");
    for (int entries : {10, 100, 1000}) {
        std::vector<double> queued;
        std::vector<double> plain;
        for (int round = 0; round < kRounds; ++round) {
            // Each round uses a new temporary directory, so the queue starts empty and is deleted
            // when the round ends.
            QTemporaryDir dir;
            // These writes build the queue to the wanted length before timing begins. Each entry
            // is posted one second after the one before it.
            for (int i = 0; i < entries; ++i)
                OfflineQueue::WriteOfflineInstantMessage(dir.path(), kMessage, messageFormat(),
                                                         posted.addSecs(i));
            const QString queue = dir.path() + QStringLiteral("/instant.mes");
            // The size is taken before the timed write, so the growth that follows is the bytes
            // added by that one write.
            const qint64 before = QFileInfo(queue).size();

            QElapsedTimer t;
            t.start();
            OfflineQueue::WriteOfflineInstantMessage(dir.path(), kMessage, messageFormat(),
                                                     posted.addSecs(entries));
            // Only the single extra write is timed, converted from nanoseconds to microseconds.
            queued.push_back(t.nsecsElapsed() / 1000.0);
            // For example, if the queue grows from 12000 to 12120 bytes, the plain append below
            // writes exactly 120 bytes.
            const qint64 added = QFileInfo(queue).size() - before;

            // The same number of bytes added to a file as long as the queue was.
            const QString other = dir.path() + QStringLiteral("/plain");
            {
                // The filler is written outside the timed region. The file is closed when this
                // scope ends, before the append opens it again.
                QFile f(other);
                f.open(QIODevice::WriteOnly);
                f.write(QByteArray(before, 'x'));
            }
            const QByteArray bytes(added, 'y');
            // The open, write and close are all timed, so the plain append also pays the cost of
            // opening a file.
            t.restart();
            QFile f(other);
            f.open(QIODevice::Append);
            f.write(bytes);
            f.close();
            plain.push_back(t.nsecsElapsed() / 1000.0);
        }
        const double q = median(queued);
        const double p = median(plain);
        // The ratio is queue time over append time. For example, 300 us against 20 us prints 15.0.
        std::printf("%-8d %14.1f %14.1f %7.1f\n", entries, q, p, q / p);
    }
    return 0;
}
