// Times the RTF reader and writer on the two loads that matter: a long chat message
// and the daily log, which gains one entry for every conversation kept.
#include "chat/ChatComposer.h"
#include "chat/ChatLogFile.h"
#include "chat/ConversationText.h"
#include "platform/HeapTuning.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RichTextPicture.h"
#include "platform/richtext/RichTextProperty.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

QTextCharFormat runFormat(int n)
{
    static const char *const fonts[] = {"Tahoma", "Arial", "Verdana"};
    QTextCharFormat f;
    f.setFontFamilies({QString::fromLatin1(fonts[n % 3])});
    f.setFontPointSize(n % 2 ? 10.5 : 9);
    f.setForeground(QColor::fromHsv((n * 37) % 360, 200, 150));
    f.setFontWeight(n % 3 == 0 ? QFont::Bold : QFont::Normal);
    f.setFontItalic(n % 4 == 1);
    f.setFontUnderline(n % 5 == 2);
    return f;
}

QImage emoticon()
{
    QImage image(19, 19, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setBrush(QColor(255, 214, 41));
    p.drawEllipse(1, 1, 16, 16);
    return image;
}

// 16,000 characters in runs of about 40, a new paragraph every 400, an emoticon every 800.
void buildMessage(QTextDocument &doc)
{
    QTextCursor c(&doc);
    c.setBlockFormat(RichTextProperty::indentFormat(200));
    const QImage picture = emoticon();
    int length = 0;
    for (int n = 0; length < 16000; ++n) {
        const QString run = QStringLiteral("word%1 caf\u00e9 text, ").arg(n).leftJustified(40, 'x');
        c.insertText(run, runFormat(n));
        length += int(run.size());
        if (n % 10 == 9)
            c.insertBlock(RichTextProperty::indentFormat(200));
        if (n % 20 == 19)
            RichTextPicture::insert(c, picture, {}, QStringLiteral(":-)"), runFormat(n));
    }
}

double medianMs(int rounds, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The allocator set as the program sets it at its start.
    HeapTuning::KeepWorkingMemory();
    QApplication app(argc, argv);

    // "bench_rtf message [rounds]": the message alone, long enough to profile.
    const bool messageOnly = argc > 1 && qstrcmp(argv[1], "message") == 0;
    const int rounds = messageOnly && argc > 2 ? std::max(1, atoi(argv[2])) : 21;
    // The way a chat message goes: the sender takes the rich text of its hidden
    // scratch box, the receiver empties its own and inserts the text there.
    std::unique_ptr<RichTextBox> sender(ChatComposer::CreateScratchBox(nullptr));
    std::unique_ptr<RichTextBox> receiver(ChatComposer::CreateScratchBox(nullptr));
    buildMessage(*sender->document());
    ConversationText::SelectAll(*sender);
    QString rtf;
    const double writeMs = medianMs(rounds, [&] { rtf = sender->SelRTF(); });
    const double readMs = medianMs(rounds, [&] {
        receiver->clear();
        receiver->setSelRTF(rtf);
    });
    std::printf("message: %d characters, %lld bytes of RTF, from one scratch box to another\n",
                int(sender->document()->characterCount()), static_cast<long long>(rtf.size()));
    std::printf("  write  %8.2f ms (median of %d)\n", writeMs, rounds);
    std::printf("  read   %8.2f ms (median of %d)\n", readMs, rounds);
    std::printf("  both   %8.2f ms [goal < 0.7 ms: %s]\n", writeMs + readMs,
                writeMs + readMs < 0.7 ? "met" : "NOT met");
    {
        // The same text with the boxes and the conversions of the wire left out.
        const QTextDocument &doc = *sender->document();
        QByteArray bytes;
        const double writeAlone = medianMs(rounds, [&] { bytes = RtfWriter::write(doc); });
        const double readAlone = medianMs(rounds, [&] {
            QTextDocument read;
            RtfReader::read(read, bytes);
        });
        std::printf("  the writer and reader alone, document to document: %.2f + %.2f ms\n",
                    writeAlone, readAlone);
    }
    if (messageOnly)
        return 0;

    // The day log: 500 conversations closed in one day, each appended as an entry.
    QTextDocument chat;
    QTextCursor c(&chat);
    c.insertText(QStringLiteral("Bob says"), runFormat(0));
    c.insertBlock(RichTextProperty::indentFormat(200));
    c.insertText(QStringLiteral("a typical message of a line or two, with some words in it"),
                 runFormat(1));
    RichTextPicture::insert(c, emoticon(), {}, QStringLiteral(":-)"), runFormat(1));
    c.insertBlock(RichTextProperty::indentFormat(0));
    const QByteArray entry = RtfWriter::write(chat);

    QTemporaryDir dir;
    const QDateTime when(QDate(2026, 3, 15), QTime(10, 23, 45));
    const QString path = dir.filePath(ChatLogFile::FileName(when.date()));
    const auto append = [&](const QByteArray &body) {
        QElapsedTimer t;
        t.start();
        if (!ChatLogFile::AppendEntry(dir.path(), QStringLiteral("Chat to : Bob@host"), body, when))
            std::printf("  append failed\n");
        return double(t.nsecsElapsed()) / 1e6;
    };
    const int entries = 500;
    QElapsedTimer total;
    total.start();
    std::vector<double> times;
    for (int i = 0; i < entries; ++i)
        times.push_back(append(entry));
    std::printf("day log: %d entries, %lld bytes\n", entries,
                static_cast<long long>(QFileInfo(path).size()));
    std::printf("  all appends      %8.1f ms\n", double(total.nsecsElapsed()) / 1e6);
    std::printf("  the 1st append   %8.2f ms (the file is made)\n", times.front());
    std::printf("  the 2nd append   %8.2f ms\n", times[1]);
    std::printf("  the 500th append %8.2f ms\n", times.back());
    std::sort(times.begin(), times.end());
    std::printf("  median append    %8.2f ms\n", times[times.size() / 2]);

    // A 100 MB day: the same entries over and over, then one more of the same
    // formats, and one with a colour the file has not seen.
    QByteArray log;
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        log = f.readAll();
    }
    // The header is two lines, the font table's and the colour table's.
    const qsizetype bodyAt = log.indexOf('\n', log.indexOf('\n') + 1) + 1;
    const QByteArray pieces = log.mid(bodyAt).chopped(1);
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(log.first(bodyAt));
        for (qint64 n = 0; n < 100'000'000; n += pieces.size())
            f.write(pieces);
        f.write("}");
        // On disk before the clock starts, so the append pays for itself alone.
        f.flush();
        ::fsync(f.handle());
    }
    std::printf("day log of %lld bytes:\n", static_cast<long long>(QFileInfo(path).size()));
    std::printf("  append, known formats %8.2f ms\n", append(entry));
    QTextDocument other;
    QTextCharFormat fresh = runFormat(2);
    fresh.setForeground(QColor(1, 2, 3));
    QTextCursor(&other).insertText(QStringLiteral("a colour of its own"), fresh);
    std::printf("  append, new colour    %8.2f ms\n", append(RtfWriter::write(other)));
    return 0;
}
