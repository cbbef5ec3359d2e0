// Times the RTF reader and writer on the two loads that matter: a long chat message
// and the daily log, which is read, appended to and written whole for every entry.
#include "platform/richtext/RichTextPicture.h"
#include "platform/richtext/RichTextProperty.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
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
    QGuiApplication app(argc, argv);

    QTextDocument message;
    buildMessage(message);
    QByteArray rtf;
    const double writeMs = medianMs(21, [&] { rtf = RtfWriter::write(message); });
    const double readMs = medianMs(21, [&] {
        QTextDocument doc;
        RtfReader::read(doc, rtf);
    });
    std::printf("message: %d characters, %lld bytes of RTF\n", int(message.characterCount()),
                static_cast<long long>(rtf.size()));
    std::printf("  write  %8.2f ms (median of 21)\n", writeMs);
    std::printf("  read   %8.2f ms (median of 21)\n", readMs);

    // The day log: each entry reads the whole file, appends a conversation and writes.
    QTextDocument chat;
    QTextCursor c(&chat);
    c.insertText(QStringLiteral("Bob says"), runFormat(0));
    c.insertBlock(RichTextProperty::indentFormat(200));
    c.insertText(QStringLiteral("a typical message of a line or two, with some words in it"),
                 runFormat(1));
    RichTextPicture::insert(c, emoticon(), {}, QStringLiteral(":-)"), runFormat(1));
    c.insertBlock(RichTextProperty::indentFormat(0));
    const QByteArray entry = RtfWriter::write(chat);

    QByteArray log;
    QElapsedTimer total;
    total.start();
    double lastMs = 0;
    const int entries = 500;
    for (int i = 0; i < entries; ++i) {
        QElapsedTimer t;
        t.start();
        QTextDocument doc;
        RtfReader::read(doc, log);
        QTextCursor end(&doc);
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("Entry Time : #10:23:45# ------------------------------\n"
                                      "Chat to : Bob@host\n"));
        RtfReader::insert(end, entry);
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("\n\n"));
        end.mergeBlockFormat(RichTextProperty::indentFormat(0));
        log = RtfWriter::write(doc);
        lastMs = double(t.nsecsElapsed()) / 1e6;
    }
    std::printf("day log: %d entries, %lld bytes\n", entries, static_cast<long long>(log.size()));
    std::printf("  all appends      %8.1f ms\n", double(total.nsecsElapsed()) / 1e6);
    std::printf("  the 500th append %8.2f ms\n", lastMs);
    return 0;
}
