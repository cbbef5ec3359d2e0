// A copy of the program as far as a held day log goes: hands count entries of
// about size bytes ("entry 0", "entry 1", ...) to its file writer for the log,
// which another program holds, and once what waits in memory is within the
// writer's bound prints how many bytes still wait there, then waits to be
// killed.
//
//     held_log_writer LOG COUNT SIZE

#include "platform/FileWriteQueue.h"
#include "platform/UnwrittenFile.h"
#include "platform/richtext/RtfWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString log = QString::fromLocal8Bit(argv[1]);
    const int count = QByteArray(argv[2]).toInt();
    const int size = QByteArray(argv[3]).toInt();
    FileWriteQueue queue;
    for (int i = 0; i < count; ++i) {
        QTextDocument doc;
        QTextCursor(&doc).insertText(QStringLiteral("entry %1 ").arg(i) +
                                     QString(size, QLatin1Char('x')));
        queue.append(log, RtfWriter::write(doc));
    }
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (queue.waitingBytes() > FileWriteQueue::kHeldBytes ||
            !QFile::exists(UnwrittenFile::PathFor(log)))
            return;
        watch.stop();
        std::printf("%lld\n", static_cast<long long>(queue.waitingBytes()));
        std::fflush(stdout);
    });
    watch.start(5);
    return QCoreApplication::exec();
}
