// A peer floods a chat window. First with ordinary messages: what one more message
// costs as the conversation grows (the time per append should stay flat). Then
// with picture bombs, messages of many large, different pictures: what each costs
// in time and memory (both should stay bounded).
// Last, one unbroken word of 16384 letters in a new chat window and in a new
// offline-message viewer: the time until it is shown (goal < 1 s each).
// Usage: bench_chat_flood [messages] [bombs]
#include "bench/BenchCopy.h"
#include "chat/ChatSubsystem.h"
#include "chat/frmChat.h"
#include "chat/frmChatOffline.h"
#include "core/AppContext.h"
#include "core/ProgramStart.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "platform/richtext/RichTextBox.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

const char *kOwnAddress = "127.0.0.2";
const char *kPeerAddress = "127.0.0.5";
const char *kBomberAddress = "127.0.0.6";

QString message(int i)
{
    return QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red0\\green0\\blue255;}"
                          "\\f0\\fs20\\cf1 Message %1: the quick brown fox jumps over the lazy "
                          "dog, and then does it again :-) for good measure.\\par}")
        .arg(i);
}

// 61 different 2048 x 2048 pictures in one message (the reader keeps its first MiB).
QString pictureBomb(int bomb)
{
    QString rtf = QStringLiteral("{\\rtf1 ");
    for (int i = 0; i < 61; ++i) {
        QImage image(2048, 2048, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((bomb * 61 + i) % 360, 200, 100 + bomb % 100));
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        rtf += QStringLiteral("{\\pict\\pngblip ") + QString::fromLatin1(png.data().toHex()) +
               QLatin1Char('}');
    }
    return rtf + QStringLiteral(" boom\\par}");
}

constexpr double kLongWordGoalMs = 1000;

QString longWord()
{
    QString word;
    for (int i = 0; i < 16384; ++i)
        word += QChar(u'a' + i % 26);
    return QStringLiteral("{\\rtf1\\f0\\fs20 ") + word + QStringLiteral("\\par}");
}

void printLongWord(const char *window, double ms)
{
    std::printf("one word of 16384 letters in a new %s: shown in %.1f ms [goal < %.0f ms: %s]\n",
                window, ms, kLongWordGoalMs, ms < kLongWordGoalMs ? "met" : "NOT met");
}

frmChat *openWindow(AppContext &ctx, const QString &user, const QString &host, const char *ip)
{
    WindowRegistry::OpenChatWindow(ctx, user, host, QString::fromLatin1(ip));
    return qobject_cast<frmChat *>(
        WindowRegistry::Find(ctx.ChatWindows, user + QLatin1Char('@') + host));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int bombs = argc > 2 ? std::atoi(argv[2]) : 6;

    QTemporaryDir root;
    const std::unique_ptr<AppContext> copy = makeBenchCopy(root.path(), kOwnAddress);
    AppContext &ctx = *copy;
    ChatSubsystem chat(ctx);
    ctx.setWindowFactory(&chat);
    if (!ModCommon::Main(ctx)) {
        std::printf("cannot start a copy on %s\n", kOwnAddress);
        return 1;
    }
    frmChat *w = openWindow(ctx, QStringLiteral("PEER"), QStringLiteral("PC5"), kPeerAddress);
    frmChat *bombed =
        openWindow(ctx, QStringLiteral("BOMBER"), QStringLiteral("PC6"), kBomberAddress);
    if (!w || !bombed) {
        std::printf("no chat window\n");
        return 1;
    }

    // The mean cost of the appends in each tenth of the run.
    const int slice = qMax(1, n / 10);
    QElapsedTimer clock;
    qint64 sliceNs = 0;
    qint64 worstNs = 0;
    for (int i = 1; i <= n; ++i) {
        w->mMsgData = message(i);
        clock.start();
        w->SetChatMsg();
        QApplication::sendPostedEvents();
        const qint64 ns = clock.nsecsElapsed();
        sliceNs += ns;
        worstNs = qMax(worstNs, ns);
        if (i % slice == 0) {
            std::printf("messages %6d: %.3f ms per append (worst %.3f ms), %d paragraphs, "
                        "%.0f MiB resident\n",
                        i, sliceNs / 1e6 / slice, worstNs / 1e6,
                        w->rtfMesreceive->document()->blockCount(), residentMiB());
            sliceNs = 0;
            worstNs = 0;
        }
    }

    for (int i = 1; i <= bombs; ++i) {
        bombed->mMsgData = pictureBomb(i);
        const qsizetype bytes = bombed->mMsgData.size();
        const double before = residentMiB();
        clock.start();
        bombed->SetChatMsg();
        QApplication::sendPostedEvents();
        std::printf("picture bomb %d (%lld KiB of RTF): %.0f ms, %+.0f MiB resident (%.0f MiB)\n",
                    i, static_cast<long long>(bytes / 1024), clock.nsecsElapsed() / 1e6,
                    residentMiB() - before, residentMiB());
    }

    frmChat *worded = openWindow(ctx, QStringLiteral("WORDY"), QStringLiteral("PC7"), "127.0.0.7");
    if (worded) {
        worded->mMsgData = longWord();
        clock.start();
        worded->SetChatMsg();
        QApplication::sendPostedEvents();
        // Laid out to the end, and painted, as the user sees it.
        worded->rtfMesreceive->document()->size();
        worded->grab();
        printLongWord("chat window", clock.nsecsElapsed() / 1e6);
    }
    auto *offline = new frmChatOffline(ctx);
    offline->mUser = QStringLiteral("WORDY");
    offline->mHost = QStringLiteral("PC7");
    offline->mMsgData = longWord();
    clock.start();
    offline->SetChatMsg(QStringLiteral("Wordy"));
    QApplication::sendPostedEvents();
    offline->rtfMesshow->document()->size();
    offline->grab();
    printLongWord("offline-message viewer", clock.nsecsElapsed() / 1e6);
    delete offline;

    ctx.startForm->Form_Unload();
    return 0;
}
