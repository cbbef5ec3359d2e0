// Times the history window.
// On a year of day logs: loading "All", how long the window goes without
// answering meanwhile, and finding a word near the end.
// On one day's log of 50 MB, as a chat flood leaves it (entries of the
// newest 256 K characters, a header and an indented message with an emoticon
// each): the time from opening the window to its first screen painted, the
// longest the window goes without answering while the log loads, all of it
// in, a word at its end found, and closing the window while it loads; beside
// a plain QTextEdit that reads the same file and shows it, as a plain program
// with an RTF reader does (read, then show). At rest and beside the bench's
// busy desk (stress-ng on every core), with the load printed.
// Usage: bench_history [days] [messages a day] [MB of the large log] [rounds]
#include "../BenchCopy.h"
#include "../BenchFigures.h"
#include "../BenchLoad.h"

#include "chat/ChatSubsystem.h"
#include "chat/HistoryLogs.h"
#include "chat/UnshownMessages.h"
#include "chat/frmFind.h"
#include "chat/frmHistory.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RtfFileAppender.h"
#include "platform/richtext/RtfReader.h"
#include "settings/frmUserOpt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

const char *const kOwnAddress = "127.0.0.71";
constexpr double kGoalFirstScreenMs = 1000;
constexpr double kGoalPauseMs = 100;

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

// A flood's day log of at least megabytes MB at path: the entries a logged
// window makes of the messages that leave it, appended as the file writer
// appends them. The last message ends in "zebrafinch".
bool floodLog(const QString &folder, double megabytes, QString *path)
{
    const QDateTime when(QDate::currentDate(), QTime(10, 0));
    const QString label = QStringLiteral("Chat to : Flood@pc8");
    const UnshownMessages::Layout layout{9, QFont(QStringLiteral("Tahoma"), 9),
                                         QFont(QStringLiteral("Verdana"), 9)};
    int next = 0;
    for (;;) {
        const bool last = QFileInfo(*path).size() >= (megabytes - 1) * 1024 * 1024;
        UnshownMessages messages;
        for (int i = 0; i < 700; ++i, ++next) {
            const QString text =
                QStringLiteral(
                    "{\\rtf1{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs20 Message %1: the figures for the "
                    "quarter are in the shared folder, with the notes from the meeting on "
                    "Tuesday and the list of what each department still owes :-) Please read "
                    "them before the call, mark what you disagree with, and send me your "
                    "corrections by the end of the day so that the summary can go out tomorrow "
                    "morning to everyone on the distribution list, with the attachments.%2\\par}")
                    .arg(next)
                    .arg(last && i == 699 ? QStringLiteral(" zebrafinch") : QString());
            messages.add({QStringLiteral("Flood says"), text}, when, label);
        }
        for (const UserFile::Planned &entry : messages.take(layout, when, label)(folder)) {
            *path = entry.path;
            QString error;
            if (RtfFileAppender::appendRtf(entry.path, entry.bytes, {}, &error) !=
                RtfFileAppender::Result::Appended) {
                std::printf("the large log could not be written: %s\n", qPrintable(error));
                return false;
            }
        }
        if (last)
            return true;
    }
}

// Runs the event loop until done() or the time is up.
void runUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms) {
        QEventLoop turn;
        QTimer::singleShot(1, &turn, &QEventLoop::quit);
        turn.exec();
    }
}

// The first time a box's viewport is painted with text in it.
class FirstScreen : public QObject
{
public:
    FirstScreen(QTextEdit &box, const QElapsedTimer &clock)
        : mBox(box)
        , mClock(clock)
    {
        box.viewport()->installEventFilter(this);
    }
    bool seen() const { return mMs >= 0; }
    double ms() const { return mMs; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && mMs < 0 && !mBox.document()->isEmpty())
            mMs = mClock.nsecsElapsed() / 1e6;
        return false;
    }

private:
    QTextEdit &mBox;
    const QElapsedTimer &mClock;
    double mMs = -1;
};

struct Round
{
    double firstScreenMs = 0;
    double pauseMs = 0;
    // An idle thread's longest pause at the same time.
    double idleMs = 0;
    double allInMs = 0;
    double residentMiB = 0;
    double findMs = 0;
    bool found = false;
    double closeMs = 0;
};

Round viewerRound(AppContext &ctx, ChatSubsystem &chat)
{
    Round round;
    QElapsedTimer clock;
    IdlePauseWatch idle;
    PauseWatch pauses;
    clock.start();
    ctx.windows().ShowHistory();
    frmHistory *w = chat.historyWindow();
    FirstScreen first(*w->rtfHistory, clock);
    bool loaded = false;
    QObject::connect(w, &frmHistory::historyLoaded, [&] { loaded = true; });
    runUntil([&] { return loaded || !w->isLoading(); }, 600000);
    round.allInMs = clock.nsecsElapsed() / 1e6;
    round.residentMiB = residentMiB();
    round.pauseMs = pauses.longestMs();
    round.idleMs = idle.longestMs();
    round.firstScreenMs = first.ms();

    w->FindLog(QString());
    w->findForm()->txtFind->setText(QStringLiteral("zebrafinch"));
    w->SelectText(0, 0);
    clock.start();
    round.found = w->findForm()->cmdFind_Click();
    round.findMs = clock.nsecsElapsed() / 1e6;
    delete w;

    // Closed while it loads, as at an exit.
    ctx.windows().ShowHistory();
    w = chat.historyWindow();
    runUntil([&] { return !w->rtfHistory->document()->isEmpty(); }, 60000);
    clock.start();
    delete w;
    round.closeMs = clock.nsecsElapsed() / 1e6;
    return round;
}

// A plain program: reads the file whole with an RTF reader and shows it.
Round plainRound(const QString &path)
{
    Round round;
    QTextEdit edit;
    edit.setReadOnly(true);
    edit.resize(640, 480);
    edit.show();
    runUntil([] { return false; }, 200);
    QElapsedTimer clock;
    PauseWatch pauses;
    clock.start();
    FirstScreen first(edit, clock);
    QTimer::singleShot(0, &edit, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        auto *doc = new QTextDocument(&edit);
        RtfLimits limits;
        limits.maxInputBytes = file.size();
        RtfReader::read(*doc, file.readAll(), limits);
        edit.setDocument(doc);
    });
    runUntil([&] { return first.seen(); }, 600000);
    round.firstScreenMs = first.ms();
    // Watched as long again as the first screen took, while the box lays out
    // the rest.
    runUntil([] { return false; }, int(std::max(1000.0, round.firstScreenMs)));
    round.pauseMs = pauses.longestMs();
    return round;
}

void largeLogRounds(AppContext &ctx, ChatSubsystem &chat, const QString &path, double megabytes,
                    int rounds, const QString &condition)
{
    std::vector<double> first, pause, idle, allIn, find, close, resident, plainFirst, plainPause;
    bool found = true;
    for (int r = 0; r < rounds; ++r) {
        const Round viewer = viewerRound(ctx, chat);
        const Round plain = plainRound(path);
        first.push_back(viewer.firstScreenMs);
        pause.push_back(viewer.pauseMs);
        idle.push_back(viewer.idleMs);
        allIn.push_back(viewer.allInMs);
        find.push_back(viewer.findMs);
        close.push_back(viewer.closeMs);
        resident.push_back(viewer.residentMiB);
        found = found && viewer.found;
        plainFirst.push_back(plain.firstScreenMs);
        plainPause.push_back(plain.pauseMs);
        std::printf("  round %d: first screen %.0f ms (plain %.0f), longest pause %.0f ms (plain "
                    "%.0f), all in %.1f s, found at the end in %.1f ms, closed while loading "
                    "in %.1f ms\n",
                    r + 1, viewer.firstScreenMs, plain.firstScreenMs, viewer.pauseMs, plain.pauseMs,
                    viewer.allInMs / 1000, viewer.findMs, viewer.closeMs);
        std::fflush(stdout);
    }
    const QByteArray when = condition.toLatin1();
    const double firstMs = maxOf(first);
    const double pauseMs = maxOf(pause);
    std::printf("history, a %.0f MB day log, %s (%d rounds): first screen %.0f ms (median %.0f; "
                "plain QTextEdit %.0f) [goal < %.0f ms: %s]\n",
                megabytes, when.constData(), rounds, firstMs, medianOf(first), medianOf(plainFirst),
                kGoalFirstScreenMs, firstMs < kGoalFirstScreenMs ? "met" : "NOT met");
    std::printf("history, a %.0f MB day log, %s: longest pause while it loads %.0f ms (median "
                "%.0f; an idle thread's %.0f; plain QTextEdit %.0f) [goal < %.0f ms: %s]; all of "
                "it in %.1f s (%.0f MiB resident), a word at its end %s in %.1f ms, closed while "
                "loading in %.1f ms at most\n",
                megabytes, when.constData(), pauseMs, medianOf(pause), maxOf(idle),
                medianOf(plainPause), kGoalPauseMs, pauseMs < kGoalPauseMs ? "met" : "NOT met",
                medianOf(allIn) / 1000, medianOf(resident), found ? "found" : "NOT found",
                medianOf(find), maxOf(close));
    std::fflush(stdout);
}

void yearOfLogs(AppContext &ctx, ChatSubsystem &chat, const QString &logs, int days, int messages)
{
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
    std::printf("%d day logs of %d messages, %.1f MiB (load %.1f)\n", days, messages,
                bytes / 1048576.0, BenchLoad::average());

    ctx.windows().ShowHistory();
    frmHistory *w = chat.historyWindow();
    runUntil([&] { return !w->isLoading(); }, 600000);

    QElapsedTimer clock;
    PauseWatch pauses;
    clock.start();
    w->ChoosePeriod(HistoryLogs::All);
    runUntil([&] { return !w->isLoading(); }, 600000);
    std::printf("load \"All\": %.0f ms, longest wait of the event loop %.1f ms, %d paragraphs, "
                "%.0f MiB resident\n",
                clock.nsecsElapsed() / 1e6, pauses.longestMs(),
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
    delete w;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int days = argc > 1 ? std::atoi(argv[1]) : 365;
    const int messages = argc > 2 ? std::atoi(argv[2]) : 100;
    const double megabytes = argc > 3 ? std::atof(argv[3]) : 50;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;

    QTemporaryDir root;
    const std::unique_ptr<AppContext> copy = makeBenchCopy(root.path(), kOwnAddress);
    AppContext &ctx = *copy;
    ChatSubsystem chat(ctx);
    ctx.setWindowFactory(&chat);
    if (!ModCommon::Main(ctx)) {
        std::printf("cannot start a copy on %s\n", kOwnAddress);
        return 1;
    }
    yearOfLogs(ctx, chat, root.path() + QStringLiteral("/logs"), days, messages);

    const QString large = root.path() + QStringLiteral("/large");
    QDir().mkpath(large);
    QString path;
    if (!floodLog(large, megabytes, &path))
        return 1;
    UserOptForm(ctx).txtLogPath.Text = large;
    std::printf("a flood's day log of %.1f MiB\n", QFileInfo(path).size() / 1048576.0);
    largeLogRounds(ctx, chat, path, megabytes, rounds,
                   QStringLiteral("at rest (load %1)").arg(BenchLoad::average(), 0, 'f', 1));
    {
        const BenchLoad load;
        largeLogRounds(ctx, chat, path, megabytes, rounds,
                       QStringLiteral("beside %1 (load %2)")
                           .arg(load.how())
                           .arg(BenchLoad::average(), 0, 'f', 1));
    }
    ctx.startForm->Form_Unload();
    return 0;
}
