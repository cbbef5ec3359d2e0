// A copy of the program as far as its day log goes: appends count entries to
// the day's log in folder, one after the other, as conversation windows do
// when they close. Two of these at once are two desks on one home.
//
//     day_log_writer FOLDER NAME COUNT
//
// Every third entry brings a colour the file has not seen, so that both ways
// of appending (in place, and the whole file anew) meet the other writer.

#include "chat/ChatLogFile.h"
#include "platform/richtext/RtfWriter.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    const QDateTime when(QDate(2026, 3, 15), QTime(10, 23, 45));
    for (int i = 0; i < count; ++i) {
        QTextDocument doc;
        QTextCharFormat format;
        format.setForeground(i % 3 ? QColor(Qt::black) : QColor(name.size() * 40, i % 256, 99));
        QTextCursor(&doc).insertText(QStringLiteral("%1 entry %2").arg(name).arg(i), format);
        QString error;
        if (!ChatLogFile::AppendEntry(folder, QStringLiteral("Chat to : ") + name,
                                      RtfWriter::write(doc), when, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
