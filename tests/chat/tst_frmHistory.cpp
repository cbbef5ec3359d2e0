/*
 * Tests the message history window and the parts behind it. It covers which day logs a period
 * selects and how logs load into the rich text box without blocking, under red separators and with
 * emoticons drawn as pictures. It also covers the bounds that cut a long log or period short with
 * a note, the find rules and the find form, and clearing the history. Each test gets a fresh test
 * copy whose clock is set to noon on kToday and whose log folder exists. The helpers write RTF day
 * logs into that folder, and openHistory shows the window and waits for its first load.
 */
#include "ChatTestCopy.h"

#include "chat/HistoryLoader.h"
#include "chat/HistoryLogs.h"
#include "chat/HistoryReader.h"
#include "chat/HistorySearch.h"
#include "chat/frmFind.h"
#include "chat/frmHistory.h"
#include "platform/richtext/RichTextBox.h"

#include "support/FakeClock.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

// The history window over a folder of day logs, and its search.
class tst_frmHistory : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void periods_data();
    void periods();
    void periodsShowTheirLogsUnderRedSeparators();
    void longHistoryLoadsWithoutFreezing();
    void largeLogShowsAtOnceAndTheWindowAnswers_data();
    void largeLogShowsAtOnceAndTheWindowAnswers();
    void closingWhileLoadingEndsTheReading();
    void boundsSayWhatIsLeftOut_data();
    void boundsSayWhatIsLeftOut();
    void findTable_data();
    void findTable();
    void searchTextOfSelection_data();
    void searchTextOfSelection();
    void findSelectsHitsAndSaysWhenThereIsNone();
    void clearHistoryGoesOnPastWhatItCannotDelete();
    void enterOnTheClearQuestionDeletesNothing();

private:
    void writeLog(const QString &name, const QString &body);
    // A day's log of messages as a conversation window writes them, a
    // header and an indented line with an emoticon each; the last one ends
    // in "zebrafinch".
    void writeMessages(const QString &name, int messages);
    frmHistory *openHistory();

    // Built in init and released in cleanup, so no logs or windows carry over between tests;
    // enterOnTheClearQuestionDeletesNothing replaces it with a copy of its own.
    std::unique_ptr<ChatTestCopy> mA;
};

namespace {

// Periods and the dated log names are measured from this day, which the copy's clock is set to.
const QDate kToday(2026, 3, 10);

} // namespace

void tst_frmHistory::init()
{
    mA = std::make_unique<ChatTestCopy>(2, "alice", "Alice");
    QVERIFY(mA->started);
    // With the clock fixed, "Today" and "Yesterday" select the same files on every run.
    mA->copy->clock().set(QDateTime(kToday, QTime(12, 0)));
    QVERIFY(QDir().mkpath(mA->logFolder));
}

void tst_frmHistory::cleanup()
{
    mA.reset();
}

void tst_frmHistory::writeLog(const QString &name, const QString &body)
{
    QFile f(mA->logFolder + QLatin1Char('/') + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Wraps the body in a minimal RTF document with one font. Because of toLatin1, a body must
    // stay within Latin-1.
    f.write(
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0 %1\\par}").arg(body).toLatin1());
}

void tst_frmHistory::writeMessages(const QString &name, int messages)
{
    QString body;
    // Each message is a bold header at margin 0 followed by a paragraph indented by \li200 that
    // holds one ":-)". Earlier messages get an empty second argument, so "zebrafinch" occurs
    // exactly once, in the last message.
    for (int m = 1; m <= messages; ++m)
        body += QStringLiteral("\\pard\\li0\\b Bob says\\b0\\par\\pard\\li200 message %1 about "
                               "the figures for the quarter, which are in the shared folder with "
                               "the notes from the meeting on Tuesday and the list of what each "
                               "department still owes :-) Please read them before the call, mark "
                               "what you disagree with, and send me your corrections by the end "
                               "of the day so that the summary can go out tomorrow morning. "
                               "%2\\par ")
                    .arg(m)
                    .arg(m == messages ? "zebrafinch" : "");
    writeLog(name, body);
}

frmHistory *tst_frmHistory::openHistory()
{
    mA->ctx().windows().ShowHistory();
    frmHistory *w = mA->chat->historyWindow();
    // ShowHistory may start a load in the background. The wait's result is ignored, so after 5
    // seconds a slow load is returned still loading.
    if (w && w->isLoading()) {
        QSignalSpy loaded(w, &frmHistory::historyLoaded);
        loaded.wait(5000);
    }
    return w;
}

void tst_frmHistory::periods_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("Today") << int(HistoryLogs::Today) << QStringList{"LOG@20260310.rtf"};
    QTest::newRow("Yesterday") << int(HistoryLogs::Yesterday) << QStringList{"LOG@20260309.rtf"};
    // From 10 March this keeps 3, 9 and 10 March and leaves out 1 and 2 March.
    QTest::newRow("Last 7 Days") << 2
                                 << QStringList{"LOG@20260303.rtf", "LOG@20260309.rtf",
                                                "LOG@20260310.rtf", "log@20260310@copy.rtf"};
    // All keeps names whose date does not parse, such as month 13 or "LOG@x", as well as the
    // lowercase "log@" copy.
    QTest::newRow("All") << int(HistoryLogs::All)
                         << QStringList{"LOG@20260301.rtf",
                                        "LOG@20260303.rtf",
                                        "LOG@20260309.rtf",
                                        "LOG@20260310.rtf",
                                        "log@20260310@copy.rtf",
                                        "LOG@20261310.rtf",
                                        "LOG@x"};
}

void tst_frmHistory::periods()
{
    const QStringList listing{"LOG@20260301.rtf",  "LOG@20260302.rtf.bak.txt",
                              "LOG@20260303.rtf",  "LOG@20260309.rtf",
                              "LOG@20260310.rtf",  "log@20260310@copy.rtf",
                              "LOG@20261310.rtf",  "LOG@x",
                              "LOGS@20260310.rtf", "notes.txt"};
    QFETCH(int, period);
    QStringList expected;
    QFETCH(QStringList, shown);
    // "LOG@20260302.rtf.bak.txt" is a log of 2 March too: its extension plays no part.
    for (const QString &name : shown) {
        expected << name;
        if (name == QLatin1String("LOG@20260301.rtf"))
            expected << QStringLiteral("LOG@20260302.rtf.bak.txt");
    }
    // The listing is not in character order ("log@" comes before "LOG@20261310"), and the expected
    // lists follow it, so the result keeps the listing's order.
    QCOMPARE(HistoryLogs::LogsOfPeriod(listing, period, kToday), expected);
}

void tst_frmHistory::periodsShowTheirLogsUnderRedSeparators()
{
    // The 8 March log is outside Today. The log for month 13 has no real date and shows only under
    // All.
    writeLog("LOG@20260308.rtf", "older words");
    writeLog("LOG@20261399.rtf", "undated words");
    frmHistory *w = openHistory();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Message History - Velmora"));
    QCOMPARE(w->cboDate->currentText(), QStringLiteral("Today"));
    // Nothing was logged today, so the notice stands in place of the history.
    QVERIFY(w->txtNoHistory->isVisible());
    QCOMPARE(w->txtNoHistory->text(),
             QStringLiteral("There is no history information to display."));

    writeLog("LOG@20260310.rtf", "today :-) words");
    QSignalSpy loaded(w, &frmHistory::historyLoaded);
    // The period already shown is not loaded again.
    w->ChoosePeriod(HistoryLogs::Today);
    QVERIFY(!w->isLoading());
    // All differs from the period on show, so it starts a load, and the test waits for
    // historyLoaded.
    w->ChoosePeriod(HistoryLogs::All);
    QVERIFY(loaded.wait(5000));
    QVERIFY(!w->txtNoHistory->isVisible());
    const QString text = w->rtfHistory->Text();
    const QString dashes(30, QLatin1Char('-'));
    const QString today = HistoryReader::SeparatorLine(kToday);
    QVERIFY(today.startsWith(dashes + " Created Date #"));
    // Each log's text follows its own separator line after a CRLF.
    QVERIFY(text.contains(HistoryReader::SeparatorLine(QDate(2026, 3, 8)) + "\r\nolder words"));
    QVERIFY(text.contains(today + "\r\ntoday "));
    QVERIFY(text.contains("undated words"));
    // The emoticon is a picture; the separator is bold and red.
    QVERIFY(!text.contains(":-)"));
    // The first fragment of the first block is the first separator, so its format carries the
    // separators' colour and weight.
    const QTextBlock first = w->rtfHistory->document()->begin();
    const QTextCharFormat format = first.begin().fragment().charFormat();
    QCOMPARE(format.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(format.fontWeight(), int(QFont::Bold));

    // Period 2 takes in 8 March, two days back, but not the log without a date.
    w->ChoosePeriod(2);
    QVERIFY(loaded.wait(5000));
    QVERIFY(w->rtfHistory->Text().contains("older words"));
    QVERIFY(!w->rtfHistory->Text().contains("undated"));
}

void tst_frmHistory::longHistoryLoadsWithoutFreezing()
{
    QString day;
    for (int m = 0; m < 60; ++m)
        day += QStringLiteral("\\b Bob says\\b0\\par message number %1 :-) \\par ").arg(m);
    // 200 day logs, one per day counting back from kToday, with 60 messages in each.
    for (int i = 0; i < 200; ++i)
        writeLog(QStringLiteral("LOG@%1.rtf").arg(kToday.addDays(-i).toString("yyyyMMdd")), day);
    frmHistory *w = openHistory();
    QVERIFY(w);
    w->show();
    QSignalSpy loaded(w, &frmHistory::historyLoaded);
    bool tickedWhileLoading = false;
    w->ChoosePeriod(HistoryLogs::All);
    QVERIFY(w->isLoading());
    QVERIFY(w->prgLoad->isVisible());
    QCOMPARE(w->txtNoHistory->text(), QStringLiteral("Searching..."));
    // A zero timer runs on the next turn of the event loop. If loading is still true then, the
    // load gave control back instead of finishing in one blocking call.
    QTimer::singleShot(0, w, [&] { tickedWhileLoading = w->isLoading(); });
    QVERIFY(loaded.wait(60000));
    QVERIFY(tickedWhileLoading);
    QVERIFY(!w->prgLoad->isVisible());
    // One separator per log: 200.
    QCOMPARE(w->rtfHistory->Text().count(" Created Date #"), 200);
}

void tst_frmHistory::largeLogShowsAtOnceAndTheWindowAnswers_data()
{
    QTest::addColumn<int>("messages");
    // Whether the log is long enough to be seen before it is all in.
    QTest::addColumn<bool>("seenLoading");
    QTest::newRow("1") << 1 << false;
    QTest::newRow("100") << 100 << false;
    // 10,000 messages is the only row expected to be seen mid-load; 1 or 100 may finish before the
    // 5 ms timer fires.
    QTest::newRow("10,000") << 10000 << true;
}

void tst_frmHistory::largeLogShowsAtOnceAndTheWindowAnswers()
{
    QFETCH(int, messages);
    QFETCH(bool, seenLoading);
    writeMessages("LOG@20260310.rtf", messages);
    // The longest the event loop goes without a turn while the log loads.
    // While it loads, the box shows its first paragraphs in place of the notice.
    QElapsedTimer sinceTurn;
    qint64 longestMs = 0;
    bool shownWhileLoading = false;
    QPointer<frmHistory> w;
    QTimer turns;
    turns.setInterval(5);
    // Every 5 ms tick records the gap since the last tick. Long gaps mean the event loop was
    // starved.
    connect(&turns, &QTimer::timeout, this, [&] {
        longestMs = qMax(longestMs, sinceTurn.elapsed());
        sinceTurn.start();
        // w stays null until ShowHistory has made the window, so ticks before that only measure
        // gaps.
        if (w && w->isLoading() && !w->rtfHistory->document()->isEmpty())
            shownWhileLoading = shownWhileLoading || !w->txtNoHistory->isVisible();
    });
    sinceTurn.start();
    turns.start();
    mA->ctx().windows().ShowHistory();
    w = mA->chat->historyWindow();
    QVERIFY(w && w->isLoading());
    QSignalSpy loaded(w, &frmHistory::historyLoaded);
    QVERIFY(loaded.wait(TestTime::scaled(60000)));
    turns.stop();
    if (seenLoading)
        QVERIFY(shownWhileLoading);
    QVERIFY(!w->txtNoHistory->isVisible());
    // The longest gap must stay under 500 ms, scaled for the test machine; the failure message
    // prints the gap measured.
    QVERIFY2(longestMs < TestTime::scaled(500), qPrintable(QString::number(longestMs)));

    // All of it, as the box counts it, its emoticons pictures.
    const QString text = w->rtfHistory->Text();
    QCOMPARE(w->historyText(), text);
    QCOMPARE(text.count(QStringLiteral("Bob says\r\n")), messages);
    QVERIFY(!text.contains(QStringLiteral(":-)")));
    // Each emoticon becomes one object replacement character, one per message.
    QCOMPARE(text.count(QChar::ObjectReplacementCharacter), messages);
    // Every message indented under its header, wherever the log was cut up
    // on its way in.
    int indented = 0;
    // Message paragraphs must keep a positive left margin and headers a zero one, even where the
    // loader cut the log into pieces; empty blocks are skipped.
    for (QTextBlock b = w->rtfHistory->document()->begin(); b.isValid(); b = b.next()) {
        const qreal margin = b.blockFormat().leftMargin();
        if (b.text().startsWith(QStringLiteral("message "))) {
            QVERIFY2(margin > 0, qPrintable(b.text().left(20)));
            ++indented;
        } else if (!b.text().isEmpty()) {
            QVERIFY2(margin == 0, qPrintable(b.text().left(20)));
        }
    }
    QCOMPARE(indented, messages);

    // The search finds the last word of it.
    w->FindLog(QString());
    w->findForm()->txtFind->setText(QStringLiteral("zebrafinch"));
    w->SelectText(0, 0);
    QVERIFY(w->findForm()->cmdFind_Click());
    QCOMPARE(w->rtfHistory->SelText(), QStringLiteral("zebrafinch"));
    QCOMPARE(w->rtfHistory->SelStart(), int(text.lastIndexOf(QStringLiteral("zebrafinch"))));
}

void tst_frmHistory::closingWhileLoadingEndsTheReading()
{
    // 20,000 messages keep the reader busy long enough that it is still loading when the window is
    // deleted.
    writeMessages("LOG@20260310.rtf", 20000);
    mA->ctx().windows().ShowHistory();
    QPointer<frmHistory> w = mA->chat->historyWindow();
    QVERIFY(w);
    // Waits until the first text is in, so the delete happens during a load and not before one
    // starts.
    QTRY_VERIFY_WITH_TIMEOUT(!w->rtfHistory->document()->isEmpty(), TestTime::scaled(10000));
    QVERIFY(w->isLoading());
    QElapsedTimer closing;
    closing.start();
    // The window is deleted outright while it loads; the time this takes is measured.
    delete w.data();
    // A reader that did not stop would hold the closing for all of its wait.
    QVERIFY2(closing.elapsed() < HistoryLoader::ReaderStopMilliseconds,
             qPrintable(QString::number(closing.elapsed())));
}

void tst_frmHistory::boundsSayWhatIsLeftOut_data()
{
    QTest::addColumn<qint64>("maxLogBytes");
    QTest::addColumn<int>("maxCharacters");
    QTest::addColumn<QString>("note");
    QTest::newRow("a log past its bound")
        << qint64(64 * 1024) << 1024 * 1024 << QStringLiteral("The rest of this log (");
    QTest::newRow("a period past its bound")
        << qint64(1024 * 1024) << 64 * 1024 << QStringLiteral("The logs of this period go on");
}

void tst_frmHistory::boundsSayWhatIsLeftOut()
{
    QFETCH(qint64, maxLogBytes);
    QFETCH(int, maxCharacters);
    QFETCH(QString, note);
    writeMessages("LOG@20260309.rtf", 2000);
    writeMessages("LOG@20260310.rtf", 10);
    HistoryLoader loader;
    HistoryReader::Bounds bounds;
    bounds.maxLogBytes = maxLogBytes;
    bounds.maxCharacters = maxCharacters;
    loader.setBounds(bounds);
    RichTextBox box;
    QSignalSpy finished(&loader, &HistoryLoader::finished);
    // The loader takes (path, date) pairs in the order given: 9 March first, then today.
    loader.start(&box, {{mA->logFolder + "/LOG@20260309.rtf", QDate(2026, 3, 9)},
                        {mA->logFolder + "/LOG@20260310.rtf", kToday}});
    QVERIFY(finished.wait(TestTime::scaled(30000)));
    const QString text = box.Text();
    QCOMPARE(loader.text(), text);
    QVERIFY(text.startsWith(HistoryReader::SeparatorLine(QDate(2026, 3, 9)) +
                            "\r\nBob says\r\nmessage 1 about"));
    // In both rows the bound is reached before the last message of the 9 March log.
    QVERIFY(!text.contains("message 2000 "));
    // Whichever bound is hit, its note is written exactly once.
    QCOMPARE(text.count(note), 1);
    // The note is the separators' red.
    QTextBlock said = box.document()->begin();
    // Walks the blocks to the one holding the note and checks its first fragment's colour.
    while (said.isValid() && !said.text().contains(note))
        said = said.next();
    QCOMPARE(said.begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
}

void tst_frmHistory::findTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("options"); // u: up, w: whole word, c: match case
    QTest::addColumn<int>("hit");
    // 0 alpha, 6 beta, 11 Beta, 16 betamax, 24 beta., 37 beta
    const QString t = QStringLiteral("alpha beta Beta betamax beta.\r\ngamma beta");
    QTest::newRow("down from the start") << t << "beta" << 0 << 0 << "" << 6;
    // The search starts after the selected "beta" at 6, and matching ignores case by default, so
    // the next hit is "Beta" at 11.
    QTest::newRow("down behind a hit") << t << "beta" << 6 << 4 << "" << 11;
    // With match case, "Beta" is skipped and "beta" inside "betamax" at 16 counts.
    QTest::newRow("down match case") << t << "beta" << 6 << 4 << "c" << 16;
    // Whole word rejects "betamax". The "." after "beta" at 24 ends the word, so that one matches.
    QTest::newRow("down whole word") << t << "beta" << 6 << 4 << "wc" << 24;
    QTest::newRow("down whole word over a line") << t << "beta" << 24 << 4 << "w" << 37;
    // Searching down from the last hit at 37 wraps to the first, at 6.
    QTest::newRow("down wraps") << t << "beta" << 37 << 4 << "" << 6;
    // A match starting right at a bare caret counts; it is not skipped.
    QTest::newRow("down hit at the caret") << t << "Beta" << 11 << 0 << "c" << 11;
    QTest::newRow("up whole word from the end") << t << "beta" << 42 << 0 << "uw" << 37;
    QTest::newRow("up whole word before a stop") << t << "beta" << 37 << 4 << "uw" << 24;
    // Going up from 24, "betamax" at 16 fails whole word, and "Beta" at 11 matches because case is
    // ignored.
    QTest::newRow("up whole word any case") << t << "BETA" << 24 << 4 << "uw" << 11;
    QTest::newRow("up wraps to the last") << t << "beta" << 6 << 4 << "u" << 37;
    // With the caret at 5, "alpha" at 0 ends exactly at the caret and is still found upward.
    QTest::newRow("up behind the caret") << t << "alpha" << 5 << 0 << "uw" << 0;
    QTest::newRow("not there") << t << "delta" << 0 << 0 << "" << -1;
    // Whole word: "bet" sits only inside longer words, so there is no hit (-1).
    QTest::newRow("part of a word only") << t << "bet" << 0 << 0 << "w" << -1;
    // The caret at 5 lies inside "two" at 4. Both directions, whole word or not, return that word.
    QTest::newRow("caret inside, down") << "one two"
                                        << "two" << 5 << 0 << "" << 4;
    QTest::newRow("caret inside, up") << "one two"
                                      << "two" << 5 << 0 << "u" << 4;
    QTest::newRow("caret inside, up whole") << "one two"
                                            << "two" << 5 << 0 << "uw" << 4;
}

void tst_frmHistory::findTable()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, options);
    HistorySearch::Options o;
    o.up = options.contains('u');
    o.wholeWord = options.contains('w');
    o.matchCase = options.contains('c');
    QTEST(HistorySearch::FindNext(text, what, selStart, selLength, o), "hit");
}

void tst_frmHistory::searchTextOfSelection_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("search");
    // The search text is the first line of the selection with its surrounding spaces trimmed.
    QTest::newRow("first line without spaces") << "  first line\r\nsecond"
                                               << "first line";
    // The first line here is a single character, and the whole selection is kept, line break
    // included.
    QTest::newRow("one character keeps both") << "a\r\nb"
                                              << "a\r\nb";
    // Leading line breaks are skipped to reach the first line with text.
    QTest::newRow("leading line breaks") << "\r\n\r\nword  "
                                         << "word";
    QTest::newRow("bare line break") << "\r\n" << QString();
    QTest::newRow("spaces only") << "   " << QString();
}

void tst_frmHistory::searchTextOfSelection()
{
    QFETCH(QString, selection);
    QFETCH(QString, search);
    const QString got = HistorySearch::TextOfSelection(selection);
    QCOMPARE(got, search);
    // With nothing left, the result must be a null QString, not just an empty one.
    QCOMPARE(got.isNull(), search.isNull());
}

void tst_frmHistory::findSelectsHitsAndSaysWhenThereIsNone()
{
    writeLog("LOG@20260310.rtf", "needle one\\par hay\\par needle two");
    frmHistory *w = openHistory();
    QVERIFY(w);
    w->FindLog(QString());
    frmFind *find = w->findForm();
    QVERIFY(find && find->isVisible() && w->mbolFind);
    // The find button stays disabled while the text is empty or only spaces.
    QVERIFY(!find->cmdFind->isEnabled());
    find->txtFind->setText("   ");
    QVERIFY(!find->cmdFind->isEnabled());

    // The selection of the history fills the search.
    const QString text = w->historyText();
    const int first = int(text.indexOf("needle"));
    w->SelectText(first, 6);
    // Passing the selected text to FindLog fills the find box with "needle".
    w->FindLog(w->rtfHistory->SelText());
    QCOMPARE(find->txtFind->text(), QStringLiteral("needle"));
    // The search starts after the selected first "needle", so it selects the second one; the next
    // click wraps back to the first.
    QVERIFY(find->cmdFind_Click());
    QCOMPARE(w->rtfHistory->SelStart(), int(text.lastIndexOf("needle")));
    QCOMPARE(w->rtfHistory->SelLength(), 6);
    QVERIFY(find->cmdFind_Click());
    QCOMPARE(w->rtfHistory->SelStart(), first);

    auto &prompt = mA->copy->prompt();
    prompt.clear();
    find->txtFind->setText("thread");
    w->SelectText(first + 2, 0);
    // With no hit, the click returns false, prompts once, and leaves the caret where it was with
    // nothing selected.
    QVERIFY(!find->cmdFind_Click());
    QCOMPARE(prompt.texts(), QStringList{"Can't find the given word!"});
    QCOMPARE(w->rtfHistory->SelStart(), first + 2);
    QCOMPARE(w->rtfHistory->SelLength(), 0);

    // Cancel closes the find and clears mbolFind.
    find->cmdCancel->click();
    QVERIFY(!w->mbolFind);
}

void tst_frmHistory::clearHistoryGoesOnPastWhatItCannotDelete()
{
    // Two logs, one name with a capital extension, a file that is not a log, and a folder under a
    // log's name make five entries.
    writeLog("LOG@20260309.rtf", "a");
    writeLog("LOG@20260310.rtf", "b");
    writeLog("LOG@20260307.RTF", "capitals");
    writeLog("notes.rtf", "not a log");
    // A folder under a log's name cannot be deleted as a file.
    QVERIFY(QDir().mkpath(mA->logFolder + "/LOG@20260308.rtf/inside"));
    frmHistory *w = openHistory();
    QVERIFY(w);
    QVERIFY(w->historyText().contains("b"));
    auto &prompt = mA->copy->prompt();

    prompt.script(PromptService::Answer::No);
    w->ClearHistory();
    // Answering No leaves all five entries.
    QCOMPARE(QDir(mA->logFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 5);

    prompt.clear();
    prompt.script(PromptService::Answer::Yes);
    w->ClearHistory();
    QCOMPARE(prompt.shown().first().text, QStringLiteral("Are you sure to clear History?"));
    QCOMPARE(QDir(mA->logFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"LOG@20260307.RTF", "LOG@20260308.rtf", "notes.rtf"}));
    QCOMPARE(prompt.shown().size(), 2);
    // A second prompt names the entry that could not be deleted.
    QVERIFY(prompt.shown().last().text.contains("LOG@20260308.rtf"));
    QVERIFY(w->historyText().isEmpty());
    QVERIFY(w->rtfHistory->Text().isEmpty());
    // The notice is required only when the window is actually visible.
    QVERIFY(w->txtNoHistory->isVisible() || !w->isVisible());
}

void tst_frmHistory::enterOnTheClearQuestionDeletesNothing()
{
    // The question in a real message box, as the program asks it.
    mA.reset();
    mA = std::make_unique<ChatTestCopy>(2, "alice", "Alice", QList<int>{}, true);
    QVERIFY(mA->started);
    frmHistory *w = mA->openHistoryOver("kept words");
    QVERIFY(w);
    const QStringList before = QDir(mA->logFolder).entryList(QDir::Files);
    QCOMPARE(before.size(), 1);

    QString asked;
    QTimer press;
    press.setInterval(10);
    // Polls every 10 ms for the modal message box, records its question and presses Return on it
    // once it appears.
    connect(&press, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        press.stop();
        asked = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    press.start();
    // A box that never comes ends the wait rather than the test run.
    QTimer::singleShot(TestTime::scaled(10000), &press, [&] {
        press.stop();
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    w->ClearHistory();
    QCOMPARE(asked, QStringLiteral("Are you sure to clear History?"));
    // Return leaves the log in place, so the box's default answer is not the one that deletes.
    QCOMPARE(QDir(mA->logFolder).entryList(QDir::Files), before);
    QVERIFY(w->historyText().contains("kept words"));
}

VELMORA_TEST(tst_frmHistory)
#include "tst_frmHistory.moc"
