/*
 * Checks the note file helpers on plain values and on a fixture folder. It covers how a note's
 * list title is picked from its title and text, how a start-up list value changes when a note is
 * added, moved or removed, how a note's bytes split into title and text and are composed back, the
 * epoch seconds behind a file name, and which paths count as notes. Each data-driven slot pairs a
 * _data table with a slot that fetches its columns and compares the result of one call. The last
 * slot writes files into the fixture and checks what a NotesPane lists and which prompts it shows.
 */
#include "support/TestRegistry.h"

#include "NotesFixture.h"

#include "reminders/NoteStartup.h"
#include "reminders/NotesPane.h"

#include <QListWidget>
#include <QtTest>

// The note file format, the list title, the start-up list and which files
// the pane lists.
class tst_NoteFile : public QObject
{
    Q_OBJECT
private slots:
    void listTitle_data();
    void listTitle();
    void startupValue_data();
    void startupValue();
    void textKeepsEverythingAfterTheFirstSeparator();
    void titleLosesSpacesAndSeparatorsOnSaving();
    void nameIsLocalTimeAsIfUtc();
    void notePaths_data();
    void notePaths();
    void listingTakesLowerCaseNteWithATitle();
};

// Each row gives a note's title and text and the list title expected. The rows show the title is
// cut to 15 characters, line breaks around it are dropped while spaces stay, and a blank title
// falls back to the first line of the text.
void tst_NoteFile::listTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString fifteen = QStringLiteral("abcdefghijklmno");
    QTest::newRow("short title") << "Shopping"
                                 << "milk"
                                 << "Shopping";
    // The 27-character title keeps its first 15 characters, trailing space included.
    QTest::newRow("long title cut at 15") << "A title longer than fifteen"
                                          << ""
                                          << "A title longer ";
    // A title of only spaces counts as blank, so the text's first line, up to its CR LF, is used.
    QTest::newRow("title of spaces: from the text") << "   "
                                                    << "Call Bob\r\nat noon"
                                                    << "Call Bob";
    QTest::newRow("one long text line")
        << "" << QString(40, QLatin1Char('x')) << QString(15, QLatin1Char('x'));
    // The text's first line has 17 characters, so only its first 15 are kept and the second line
    // plays no part.
    QTest::newRow("first line of 17") << ""
                                      << "abcdefghijklmnopq\r\nshort" << fifteen;
    // The last break at 15 cuts at the first; at 16 only the length counts.
    QTest::newRow("last break at 15") << "ab\r\n" + QStringLiteral("cdefghijkl") + "\r\nz"
                                      << ""
                                      << "ab";
    // Here the last break starts at the sixteenth character, so the first 15 characters are kept
    // whole, with the first CR LF inside them.
    QTest::newRow("last break at 16") << "ab\r\n" + QStringLiteral("cdefghijklm") + "\r\nz"
                                      << ""
                                      << "ab\r\ncdefghijklm";
    QTest::newRow("breaks around the title go") << "\r\nTitle\r\n"
                                                << ""
                                                << "Title";
    QTest::newRow("spaces in a title stay") << "  Pad "
                                            << ""
                                            << "  Pad ";
    // When both the title and the text are blank, the list title is empty.
    QTest::newRow("both blank") << " "
                                << "  "
                                << "";
}

void tst_NoteFile::listTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QTEST(NoteFile::ListTitle(title, text), "expected");
}

// The start-up value is paths wrapped in and split by '|'. Modified drops newPath and, when given,
// oldPath from it, then appends newPath when add is set, so an empty list comes out as a single
// '|'.
void tst_NoteFile::startupValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("newPath");
    QTest::addColumn<QString>("oldPath");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty, not added") << ""
                                      << "/n/P.nte"
                                      << "" << false << "|";
    QTest::newRow("empty, added") << ""
                                  << "/n/P.nte"
                                  << "" << true << "|/n/P.nte|";
    QTest::newRow("removed from the middle") << "|/n/A.nte|/n/P.nte|/n/B.nte|"
                                             << "/n/P.nte"
                                             << "" << false << "|/n/A.nte|/n/B.nte|";
    QTest::newRow("replaced") << "|/n/P.nte|"
                              << "/n/Q.nte"
                              << "/n/P.nte" << true << "|/n/Q.nte|";
    // P is already first, so removing it and appending it again moves it after A.
    QTest::newRow("moved to the end") << "|/n/P.nte|/n/A.nte|"
                                      << "/n/P.nte"
                                      << "" << true << "|/n/A.nte|/n/P.nte|";
}

void tst_NoteFile::startupValue()
{
    QFETCH(QString, value);
    QFETCH(QString, newPath);
    QFETCH(QString, oldPath);
    QFETCH(bool, add);
    QTEST(NoteStartup::Modified(value, newPath, oldPath, add), "expected");
}

// Only the first separator splits a note, so later ones belong to the text; a note with no
// separator is all title with an empty text.
void tst_NoteFile::textKeepsEverythingAfterTheFirstSeparator()
{
    const QChar sep = NoteFile::kSeparator;
    const NoteFile::Note note = NoteFile::Parse("T" + QString(sep) + "one" + sep + "two");
    QCOMPARE(note.title, QStringLiteral("T"));
    QCOMPARE(note.text, "one" + QString(sep) + "two");
    QCOMPARE(NoteFile::Parse(QStringLiteral("all title")).text, QString());
}

// Composing trims the title and removes separators inside it, so the split on reading falls after
// the whole title. The text is written unchanged, its CR LF and trailing space included.
void tst_NoteFile::titleLosesSpacesAndSeparatorsOnSaving()
{
    const QString title = "  Ti" + QString(NoteFile::kSeparator) + "tle  ";
    const QByteArray bytes = NoteFile::Compose(title, QStringLiteral("a\r\nb "));
    QCOMPARE(bytes, QByteArray("Title\x81"
                               "a\r\nb "));
}

// The expected count is the epoch seconds of this wall-clock time taken as UTC, so the local time
// zone must not shift it.
void tst_NoteFile::nameIsLocalTimeAsIfUtc()
{
    QCOMPARE(NoteFile::EpochSeconds(QDateTime(QDate(2001, 9, 9), QTime(1, 46, 40))),
             qint64(1000000000));
}

// Rows name a path relative to the fixture's folder. Only a name directly inside that folder that
// ends in lower-case nte is a note, with or without a dot before the ending.
void tst_NoteFile::notePaths_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("in the folder") << "1700000000.nte" << true;
    QTest::newRow("no dot") << "memonte" << true;
    QTest::newRow("upper case") << "1.NTE" << false;
    QTest::newRow("other ending") << "1.txt" << false;
    QTest::newRow("up and out") << "../1.nte" << false;
    QTest::newRow("a sub-folder") << "sub/1.nte" << false;
    QTest::newRow("the folder itself") << "" << false;
}

void tst_NoteFile::notePaths()
{
    QFETCH(QString, relative);
    NotesFixture f;
    QTEST(NoteFile::IsNotePath(f.ctx(), f.folder() + QLatin1Char('/') + relative), "accepted");
    // The bare relative name is never a note path, whatever the row.
    QVERIFY(!NoteFile::IsNotePath(f.ctx(), relative));
}

// Of the five files, 2.NTE has an upper-case ending, 4.nte holds only the separator, so its title
// and text are both empty, and 5.nte is one character longer than kMaxBytes. Only 1.nte and 3xnte
// are listed, the latter under the first line of its text.
void tst_NoteFile::listingTakesLowerCaseNteWithATitle()
{
    NotesFixture f;
    f.note("1.nte", "Listed", "");
    f.note("2.NTE", "Upper", "");
    f.note("3xnte", "", "No dot");
    f.write("4.nte", QString(NoteFile::kSeparator));
    f.write("5.nte", QString(NoteFile::kMaxBytes + 1, QLatin1Char('a')));
    NotesPane pane(f.ctx());
    pane.LoadNotes();
    QStringList shown;
    for (int i = 0; i < pane.list()->count(); ++i)
        shown << pane.list()->item(i)->text();
    QCOMPARE(shown, (QStringList{"Listed", "No dot"}));
    // Only the oversized file raises a prompt, and that prompt names it; the empty note is passed
    // over without one.
    QCOMPARE(f.copy.prompt().shown().size(), 1);
    QVERIFY(f.copy.prompt().shown().first().text.contains(QStringLiteral("5.nte")));
}

VELMORA_TEST(tst_NoteFile)
#include "tst_NoteFile.moc"
