/*
 * Checks note windows against real files in a NotesFixture folder whose clock stands still, so
 * saved names come from f.nowName. NotesPane::DoNoteOperations drives the pane: 0 shows a new note
 * in the shared window, 1 opens the selected item in it, and 2 deletes the selected note after a
 * prompt. Closing a changed window writes a new file, removes the old one and moves its list item
 * and start-up entry to the new path. A failed save or delete leaves everything in place and shows
 * a prompt. The last two slots run a separate start-up writer process on the same settings file to
 * check that entries from different copies are merged, not lost.
 */
#include "support/CategoryWarnings.h"
#include "support/TestRegistry.h"

#include "NotesFixture.h"

#include "platform/SettingsStore.h"
#include "reminders/NoteStartup.h"
#include "reminders/NotesPane.h"
#include "reminders/frmNote.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

// Each list item's key, the note's file path, in list order.
QStringList itemKeys(const NotesPane &pane)
{
    QStringList keys;
    for (int i = 0; i < pane.list()->count(); ++i)
        keys << pane.list()->item(i)->data(Qt::UserRole).toString();
    return keys;
}

// Selects every item whose key equals key and leaves the others as they are.
void select(NotesPane &pane, const QString &key)
{
    for (int i = 0; i < pane.list()->count(); ++i)
        if (pane.list()->item(i)->data(Qt::UserRole).toString() == key)
            pane.list()->item(i)->setSelected(true);
}

// Runs the start-up writer: another copy on the same home ticking count notes.
QProcess *startDesk(const QString &settingsFile, const QString &name, int count)
{
    // The caller owns the process and must pass it to finished, which deletes it; the writer's
    // error output goes to the test log.
    auto *desk = new QProcess;
    desk->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    desk->start(QStringLiteral(NOTE_STARTUP_WRITER), {settingsFile, name, QString::number(count)});
    return desk;
}

bool finished(QProcess *desk)
{
    // True only when the writer ends within 60 seconds with a normal exit and code 0. The process
    // is deleted either way, and deleting a QProcess that still runs kills it.
    const bool ok = desk->waitForFinished(60000) && desk->exitStatus() == QProcess::NormalExit &&
                    desk->exitCode() == 0;
    delete desk;
    return ok;
}

// The shared note window showing the listed note of that file.
frmNote *openListed(NotesPane &pane, const QString &path)
{
    // Reloads first, so a note written since the last load has an item to select.
    pane.LoadNotes();
    select(pane, path);
    pane.DoNoteOperations(1);
    return pane.sharedNote();
}

} // namespace

// Note windows against files on disk, with the clock standing still.
class tst_NoteWindow : public QObject
{
    Q_OBJECT
private slots:
    void loadedNoteShowsItsTitleInBothCaptions();
    void closeWithoutEditsWritesOnlyGeometry();
    void changedNoteMovesToANewFileWithItsItemAndStartupEntry();
    void twoNotesSavedInOneSecondBothSurvive();
    void resaveWithinTheSecondKeepsItsFile();
    void newOverAChangedNoteSavesItFirst();
    void unsavableNoteKeepsItsWindowAndText_data();
    void unsavableNoteKeepsItsWindowAndText();
    void escAndAltF4Close_data();
    void escAndAltF4Close();
    void startupNotesCascadeAndSkipStrangePaths();
    void deleteAsksAndFollowsTheStartupList();
    void failedDeleteKeepsItemAndEntry();
    void twoDesksKeepEachOthersStartupNotes();
    void heldStartupEntryMeetsTheFileWhenWritten();
};

void tst_NoteWindow::loadedNoteShowsItsTitleInBothCaptions()
{
    NotesFixture f;
    const QString path = f.note("1.nte", "Groceries", "milk\r\nbread");
    NotesPane pane(f.ctx());
    frmNote *note = openListed(pane, path);
    QVERIFY(note);
    QCOMPARE(note->windowTitle(), QStringLiteral("Groceries - Note - Velmora"));
    QCOMPARE(note->captionText(), QStringLiteral("Groceries - Note"));
    // The file's CR LF shows as a plain line feed in the editor.
    QCOMPARE(note->noteBox()->toPlainText(), QStringLiteral("milk\nbread"));
    QVERIFY(!note->isChanged());

    // New over the loaded, unchanged note reuses the same window and clears it to Untitled.
    pane.DoNoteOperations(0);
    QCOMPARE(note->windowTitle(), QStringLiteral("Untitled - Note - Velmora"));
    QCOMPARE(note->captionText(), QStringLiteral("Untitled - Note"));
    QVERIFY(note->titleBox()->text().isEmpty());
}

void tst_NoteWindow::closeWithoutEditsWritesOnlyGeometry()
{
    NotesFixture f;
    const QString path = f.note("1.nte", "Keep", "as is");
    NotesPane pane(f.ctx());
    frmNote *note = openListed(pane, path);
    // Geometry is stored at 15 units per pixel: 20 and 30 become 300 and 450, and 400 by 300
    // becomes 6000 by 4500.
    note->setGeometry(20, 30, 400, 300);
    note->close();
    // An unchanged note keeps its file, and the start-up list stays empty.
    QCOMPARE(f.files(), QStringList{"1.nte"});
    QCOMPARE(f.setting("Left"), QStringLiteral("300"));
    QCOMPARE(f.setting("Top"), QStringLiteral("450"));
    QCOMPARE(f.setting("Width"), QStringLiteral("6000"));
    QCOMPARE(f.setting("Height"), QStringLiteral("4500"));
    QVERIFY(f.setting("Startup").isEmpty());
}

void tst_NoteWindow::changedNoteMovesToANewFileWithItsItemAndStartupEntry()
{
    NotesFixture f;
    const QString path = f.note("1.nte", "Old", "text");
    // Puts the note on the start-up list before the pane reads it, so its window shows the box
    // ticked.
    NoteStartup::ModifyNoteSettings(f.ctx(), path, QString(), true);
    NotesPane pane(f.ctx());
    frmNote *note = openListed(pane, path);
    QVERIFY(note->startupBox()->isChecked());
    note->titleBox()->setText(QStringLiteral("  New title  "));
    note->close();

    const QString saved = f.path(f.nowName());
    QCOMPARE(f.files(), QStringList{f.nowName()});
    // The title is trimmed in the file, while the list item keeps the spaces as typed.
    QCOMPARE(f.read(saved), "New title" + QString(NoteFile::kSeparator) + "text");
    QCOMPARE(itemKeys(pane), QStringList{saved});
    QCOMPARE(pane.list()->item(0)->text(), QStringLiteral("  New title  "));
    // The start-up entry now names the new file in place of 1.nte.
    QCOMPARE(f.setting("Startup"), "|" + saved + "|");
}

void tst_NoteWindow::twoNotesSavedInOneSecondBothSurvive()
{
    NotesFixture f;
    NotesPane pane(f.ctx());
    pane.LoadNotes();
    for (const QString &text : {QStringLiteral("first"), QStringLiteral("second")}) {
        pane.DoNoteOperations(0);
        pane.sharedNote()->noteBox()->setPlainText(text);
        pane.sharedNote()->close();
    }
    // The second save within the same frozen second takes the next name, nowName(1), and does not
    // overwrite the first file.
    QCOMPARE(f.files(), (QStringList{f.nowName(), f.nowName(1)}));
    QCOMPARE(f.read(f.path(f.nowName())), QString(NoteFile::kSeparator) + "first");
    QCOMPARE(f.read(f.path(f.nowName(1))), QString(NoteFile::kSeparator) + "second");
    QCOMPARE(pane.list()->count(), 2);
}

void tst_NoteWindow::resaveWithinTheSecondKeepsItsFile()
{
    NotesFixture f;
    NotesPane pane(f.ctx());
    pane.LoadNotes();
    pane.DoNoteOperations(0);
    pane.sharedNote()->titleBox()->setText(QStringLiteral("Draft"));
    pane.sharedNote()->close();
    const QString first = f.path(f.nowName());
    QCOMPARE(itemKeys(pane), QStringList{first});

    // Saving again within the same second must not reuse the first name, so the note moves to
    // nowName(1) and the first file is removed.
    openListed(pane, first)->noteBox()->setPlainText(QStringLiteral("more"));
    pane.sharedNote()->close();
    const QString second = f.path(f.nowName(1));
    QCOMPARE(f.files(), QStringList{f.nowName(1)});
    QCOMPARE(f.read(second), "Draft" + QString(NoteFile::kSeparator) + "more");
    QCOMPARE(itemKeys(pane), QStringList{second});
}

void tst_NoteWindow::newOverAChangedNoteSavesItFirst()
{
    NotesFixture f;
    NotesPane pane(f.ctx());
    pane.LoadNotes();
    pane.DoNoteOperations(0);
    pane.sharedNote()->noteBox()->setPlainText(QStringLiteral("unsaved"));
    // New over the unsaved edit writes it to a file before it clears the window.
    pane.DoNoteOperations(0);
    QCOMPARE(f.files(), QStringList{f.nowName()});
    QVERIFY(pane.sharedNote()->noteBox()->toPlainText().isEmpty());
    QVERIFY(!pane.sharedNote()->isChanged());
}

void tst_NoteWindow::unsavableNoteKeepsItsWindowAndText_data()
{
    QTest::addColumn<bool>("fileInPlaceOfFolder");
    QTest::newRow("read-only folder") << false;
    // Root writes into a read-only folder all the same.
    QTest::newRow("a file where the folder should be") << true;
}

void tst_NoteWindow::unsavableNoteKeepsItsWindowAndText()
{
    QFETCH(bool, fileInPlaceOfFolder);
    // Only the read-only row is skipped under root, because a file in the folder's place blocks
    // root as well.
    if (!fileInPlaceOfFolder && geteuid() == 0)
        QSKIP("root is not stopped by a read-only folder");
    NotesFixture f;
    const QString path = f.note("1.nte", "Plan", "old");
    NotesPane pane(f.ctx());
    // Held in a QPointer so the test can tell when the window is deleted.
    QPointer<frmNote> note = openListed(pane, path);
    note->noteBox()->setPlainText(QStringLiteral("precious"));

    const QString folder = f.folder();
    const QString aside = folder + QStringLiteral(".aside");
    // Either the folder is moved aside and a plain file takes its name, or the folder loses its
    // write permission.
    if (fileInPlaceOfFolder) {
        QVERIFY(QDir().rename(folder, aside));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    // Undoes whichever block was set up and reports whether that worked.
    auto mend = [&] {
        if (fileInPlaceOfFolder)
            return QFile::remove(folder) && QDir().rename(aside, folder);
        return QFile::setPermissions(folder,
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };

    // Closing, and New that would reuse the window: the note stays on screen.
    CategoryWarnings warnings("velmora.reminders");
    note->close();
    // The close and this New both fail to save. New then opens a different shared window, while
    // the unsaved one stays visible with its text.
    pane.DoNoteOperations(0);
    QVERIFY(note);
    QVERIFY(note->isVisible());
    QVERIFY(note->isChanged());
    QCOMPARE(note->noteBox()->toPlainText(), QStringLiteral("precious"));
    QVERIFY(pane.sharedNote() != note.data());
    // Each failed save gives one prompt and one warning in the velmora.reminders category, so
    // there are two of each.
    QCOMPARE(f.copy.prompt().shown().size(), 2);
    QVERIFY(f.copy.prompt().shown().first().text.startsWith(
        QStringLiteral("The note could not be saved: ")));
    QCOMPARE(warnings.lines().size(), 2);
    QVERIFY2(warnings.lines().first().startsWith("note not saved: "),
             qPrintable(warnings.lines().first()));

    // Once the folder can be written, closing keeps the note in a new file.
    QVERIFY(mend());
    // Nothing was written while the folder was blocked, so only the old file is there.
    QCOMPARE(f.files(), QStringList{"1.nte"});
    note->close();
    // Retries until the window is gone, since it is not deleted at once.
    QTRY_VERIFY(!note);
    // The old file has been replaced by one named after the frozen time.
    QCOMPARE(f.files(), QStringList{f.nowName()});
    QCOMPARE(f.read(f.path(f.nowName())), "Plan" + QString(NoteFile::kSeparator) + "precious");
}

void tst_NoteWindow::escAndAltF4Close_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true;
    QTest::newRow("Alt+F4") << int(Qt::Key_F4) << int(Qt::AltModifier) << true;
    QTest::newRow("Ctrl+Alt+F4") << int(Qt::Key_F4) << int(Qt::AltModifier | Qt::ControlModifier)
                                 << false;
}

void tst_NoteWindow::escAndAltF4Close()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    NotesFixture f;
    NotesPane pane(f.ctx());
    pane.DoNoteOperations(0);
    QPointer<frmNote> note = pane.sharedNote();
    note->noteBox()->setPlainText(QStringLiteral("typed"));
    // Keys go to the title box. Esc and Alt+F4 close the window and save the typed text, while
    // adding Ctrl keeps the window open.
    QTest::keyClick(note->titleBox(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QFETCH(bool, closes);
    if (closes) {
        QTRY_VERIFY(!note);
        QCOMPARE(f.files(), QStringList{f.nowName()});
    } else {
        QVERIFY(note && note->isVisible());
    }
}

void tst_NoteWindow::startupNotesCascadeAndSkipStrangePaths()
{
    NotesFixture f;
    // A note outside the fixture folder, a missing file and a path that climbs out through .. are
    // all on the start-up list. Only the three real notes inside the folder open, in list order.
    QTemporaryDir outside;
    const QString stranger = outside.filePath(QStringLiteral("9.nte"));
    {
        QFile s(stranger);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("Stranger\x81");
    }
    const QString a = f.note("1.nte", "A", "");
    const QString b = f.note("2.nte", "B", "");
    const QString c = f.note("3.nte", "C", "");
    const QString missing = f.path(QStringLiteral("4.nte"));
    f.ctx().settings().SaveSetting("Notes", "Left", "1500");
    f.ctx().settings().SaveSetting("Notes", "Top", "3000");
    f.ctx().settings().SaveSetting("Notes", "Startup",
                                   "|" + a + "|" + stranger + "|" + missing + "|" + b + "|" +
                                       f.folder() + "/../3.nte|" + c + "|");
    NotesPane pane(f.ctx());
    pane.OpenStartupNotes();
    const QList<frmNote *> notes = pane.startupNotes();
    QCOMPARE(notes.size(), 3);
    QStringList titles;
    for (frmNote *n : notes)
        titles << n->captionText();
    QCOMPARE(titles, (QStringList{"A - Note", "B - Note", "C - Note"}));
    // 100 twips apart, rounded to whole pixels.
    QCOMPARE(notes.at(0)->pos(), QPoint(100, 200));
    // 1600 / 15 = 106.67 rounds to 107 and 3100 / 15 = 206.67 rounds to 207; the third window, at
    // 1700 and 3200, lands on 113 and 213. The first sits at 1500 / 15 = 100 and 3000 / 15 = 200.
    QCOMPARE(notes.at(1)->pos(), QPoint(107, 207));
    QCOMPARE(notes.at(2)->pos(), QPoint(113, 213));
    // Passing over the outside note leaves its file in place.
    QVERIFY(QFile::exists(stranger));
}

void tst_NoteWindow::deleteAsksAndFollowsTheStartupList()
{
    NotesFixture f;
    const QString a = f.note("1.nte", "A", "");
    const QString b = f.note("2.nte", "B", "");
    f.ctx().settings().SaveSetting("Notes", "Startup", "|" + a + "|" + b + "|");
    NotesPane pane(f.ctx());
    pane.LoadNotes();
    select(pane, a);
    // The first delete prompt is answered No and removes nothing; the second, with no answer
    // scripted, goes ahead.
    f.copy.prompt().script(PromptService::Answer::No);
    pane.DoNoteOperations(2);
    QCOMPARE(f.files().size(), 2);
    pane.DoNoteOperations(2);
    QCOMPARE(f.copy.prompt().shown().last().text,
             QStringLiteral("Are you sure to delete the selected Note?"));
    QCOMPARE(f.copy.prompt().shown().last().title, QStringLiteral("Delete Note"));
    QCOMPARE(f.files(), QStringList{"2.nte"});
    QCOMPARE(itemKeys(pane), QStringList{b});
    // The deleted note's entry leaves the start-up list, and the other entry stays.
    QCOMPARE(f.setting("Startup"), "|" + b + "|");
}

void tst_NoteWindow::failedDeleteKeepsItemAndEntry()
{
    NotesFixture f;
    const QString a = f.note("1.nte", "A", "");
    // The file is made read-only for its owner, and the test expects the delete to fail on it.
    QFile::setPermissions(a, QFile::ReadOwner);
    f.ctx().settings().SaveSetting("Notes", "Startup", "|" + a + "|");
    NotesPane pane(f.ctx());
    pane.LoadNotes();
    select(pane, a);
    pane.DoNoteOperations(2);
    QVERIFY(QFile::exists(a));
    QCOMPARE(itemKeys(pane), QStringList{a});
    QCOMPARE(f.setting("Startup"), "|" + a + "|");
    // A failed delete keeps the file, its item and its start-up entry, and tells the user the note
    // could not be deleted.
    QVERIFY(f.copy.prompt().shown().last().text.contains(QStringLiteral("could not be deleted")));
}

void tst_NoteWindow::twoDesksKeepEachOthersStartupNotes()
{
    NotesFixture f;
    // The path of the settings file, handed to the writer processes.
    const QString ini = f.ctx().settings().fileName();
    const QString mine = f.note("1.nte", "Mine", "text");
    NotesPane pane(f.ctx());
    frmNote *note = openListed(pane, mine);

    // The other desk ticks its note while this one has the file read already.
    QVERIFY(finished(startDesk(ini, QStringLiteral("desk2"), 1)));
    // Ticking the box after the other desk has written must not drop that desk's entry, so the
    // saved list holds desk2's note first and this note after it.
    note->startupBox()->setChecked(true);
    note->titleBox()->setText(QStringLiteral("Mine too"));
    note->close();
    const QString saved = f.path(f.nowName());
    // Written by the file writer, in its turn.
    QTRY_COMPARE(SettingsStore(ini).GetSetting("Notes", "Startup"),
                 "|/notes/desk2-0.nte|" + saved + "|");

    // Both desks at once, each ticking notes of its own as fast as it can.
    const int count = 25;
    // Two writers run at once with 25 entries each. Every one of the 50 entries must survive,
    // along with the two earlier ones, so no writer may overwrite another's change.
    QProcess *a = startDesk(ini, QStringLiteral("a"), count);
    QProcess *b = startDesk(ini, QStringLiteral("b"), count);
    QVERIFY(finished(a));
    QVERIFY(finished(b));
    const QString value = SettingsStore(ini).GetSetting("Notes", "Startup");
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b")})
        for (int i = 0; i < count; ++i)
            QVERIFY2(
                NoteStartup::Contains(value, QStringLiteral("/notes/%1-%2.nte").arg(name).arg(i)),
                qPrintable(value));
    QVERIFY(NoteStartup::Contains(value, saved));
    QVERIFY(NoteStartup::Contains(value, QStringLiteral("/notes/desk2-0.nte")));
}
void tst_NoteWindow::heldStartupEntryMeetsTheFileWhenWritten()
{
    // While the exit holds the settings, a note's entry waits; it goes into
    // what the file holds when the settings are written at last.
    NotesFixture f;
    SettingsStore &store = f.ctx().settings();
    // While writes are held, ModifyNoteSettings keeps the entry without touching the file, and the
    // other desk writes its own entry in the meantime.
    store.holdWrites(true);
    NoteStartup::ModifyNoteSettings(f.ctx(), QStringLiteral("/notes/held.nte"), QString(), true);
    QVERIFY(finished(startDesk(store.fileName(), QStringLiteral("desk2"), 1)));
    // Releasing the hold and syncing must add the held entry after what the file now holds,
    // keeping desk2's entry.
    store.holdWrites(false);
    QVERIFY(store.sync());
    QTRY_COMPARE(SettingsStore(store.fileName()).GetSetting("Notes", "Startup"),
                 QStringLiteral("|/notes/desk2-0.nte|/notes/held.nte|"));
}

VELMORA_TEST(tst_NoteWindow)
#include "tst_NoteWindow.moc"
