// Times the history window on a year of day logs: loading "All", how long the
// window goes without answering meanwhile, and finding a word near the end.
#include "../BenchCopy.h"

#include "chat/ChatSubsystem.h"
#include "chat/HistoryLogs.h"
#include "chat/frmFind.h"
#include "chat/frmHistory.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

const char *const kOwnAddress = "127.0.0.71";

// One day's log as the conversation windows write it: entries of a header
// line and an indented message, an emoticon now and then.
QByteArray dayLog(int day, int messages, bool last)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red134\\green134\\blue135;}";
    rtf += "\\f0\\fs18 Entry Time : #10:00:00# ------------------------------\\par "
           "Chat to : Bob@pc1\\par ";
    for (int m = 0; m < messages; ++m) {
        rtf += "\\pard\\cf2\\b Alice says\\b0\\cf1\\par\\li200 ";
        rtf += QByteArray("message ") + QByteArray::number(m) + " of day " +
               QByteArray::number(day) + " about the quarterly figures";
        if (m % 10 == 0)
            rtf += " :-)";
        if (last && m == messages - 2)
            rtf += " zebrafinch";
        rtf += "\\par ";
    }
    rtf += "\\pard\\par }";
    return rtf;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int days = argc > 1 ? std::atoi(argv[1]) : 365;
    const int messages = argc > 2 ? std::atoi(argv[2]) : 100;

    QTemporaryDir root;
    const std::unique_ptr<AppContext> copy = makeBenchCopy(root.path(), kOwnAddress);
    AppContext &ctx = *copy;
    ChatSubsystem chat(ctx);
    ctx.setWindowFactory(&chat);
    if (!ModCommon::Main(ctx)) {
        std::printf("cannot start a copy on %s\n", kOwnAddress);
        return 1;
    }
    const QString logs = root.path() + QStringLiteral("/logs");
    QDir().mkpath(logs);
    UserOptForm(ctx).txtLogPath.Text = logs;
    const QDate today = QDate::currentDate();
    qint64 bytes = 0;
    for (int i = 0; i < days; ++i) {
        QFile f(logs + QStringLiteral("/LOG@") +
                today.addDays(-i).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".rtf"));
        f.open(QIODevice::WriteOnly);
        bytes += f.write(dayLog(i, messages, i == 0));
    }
    std::printf("%d day logs of %d messages, %.1f MiB\n", days, messages, bytes / 1048576.0);

    ctx.windows().ShowHistory();
    frmHistory *w = chat.historyWindow();
    QEventLoop loop;
    QObject::connect(w, &frmHistory::historyLoaded, &loop, &QEventLoop::quit);
    if (w->isLoading())
        loop.exec();

    // The longest time the event loop waited for its next turn during the load.
    QElapsedTimer sinceTick;
    qint64 worstGapNs = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        worstGapNs = qMax(worstGapNs, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    tick.start();
    w->ChoosePeriod(HistoryLogs::All);
    loop.exec();
    tick.stop();
    std::printf("load \"All\": %.0f ms, longest wait of the event loop %.1f ms, %d paragraphs, "
                "%.0f MiB resident\n",
                clock.nsecsElapsed() / 1e6, worstGapNs / 1e6,
                w->rtfHistory->document()->blockCount(), residentMiB());

    w->FindLog(QString());
    frmFind *find = w->findForm();
    find->txtFind->setText(QStringLiteral("zebrafinch"));
    w->SelectText(0, 0);
    clock.start();
    const bool found = find->cmdFind_Click();
    std::printf("find a word near the end: %.1f ms (%s at %d of %lld)\n",
                clock.nsecsElapsed() / 1e6, found ? "found" : "not found",
                w->rtfHistory->SelStart(), static_cast<long long>(w->historyText().size()));
    clock.start();
    find->txtFind->setText(QStringLiteral("nowhere-to-be-seen"));
    find->cmdFind_Click();
    std::printf("search the whole history for a missing word: %.1f ms\n",
                clock.nsecsElapsed() / 1e6);
    w->close();
    ctx.startForm->Form_Unload();
    return 0;
}
