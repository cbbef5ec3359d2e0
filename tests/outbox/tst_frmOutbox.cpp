/*
 * Drives a real frmOutbox over a fixture data folder, with scripted prompts, a recording launcher
 * and a settings file under the fixture root. Each test builds an Outbox helper, fills the folder
 * and calls open, which runs Load and then Relayout. It then clicks tree nodes by their text.
 * NodeClick loads a kind's rows into lvwItems and sets the preview and the view mode: Normal shows
 * the preview pane, Files hides it. The tests cover tree counts, captions, each kind's preview,
 * deleting after a confirmation, opening queued copies, refreshing, the settings saved at close,
 * and how per-row cost grows with list length.
 */
#include "OutboxFixture.h"

#include "OutboxExe/MailView.h"
#include "OutboxExe/OutboxContext.h"
#include "OutboxExe/frmOutbox.h"
#include "platform/DesignFont.h"
#include "platform/SettingsStore.h"
#include "platform/richtext/RichTextBox.h"

#include "support/CategoryWarnings.h"
#include "support/RecordingLauncher.h"
#include "support/ScaleCost.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

// The Outbox window on a fixture data folder: the views of the kinds, the
// previews, deleting and opening, and the window's settings.
class tst_frmOutbox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startUpCountsAndCaption();
    void kindViews_data();
    void kindViews();
    void previews();
    void deletions_data();
    void deletions();
    void deleteKeepsWhatItCannotRemove();
    void aRowCostsTheSameAtAnyLength_data();
    void aRowCostsTheSameAtAnyLength();
    void openOnlyQueuedCopiesInsideTheirFolder();
    void refreshKeepsTheKind();
    void settingsAtClose();
    void screenshots();

private:
    // The application font before DesignFont::Install, put back in cleanupTestCase for whatever
    // runs after this class.
    QFont mDesktopFont;
};

namespace {

// Owns one fixture and everything a frmOutbox needs. Members are built in declaration order, so f
// exists before settings reads f.root(), and ctx is built after the settings, prompt and launcher
// it is given. form, the last member, is destroyed first.
struct Outbox
{
    // An empty name is allowed and shows in the caption as nothing.
    explicit Outbox(const QString &name = QStringLiteral("Anna"))
        : settings(f.root() + "/config/Velmora.ini")
        , ctx{f.data(), name, settings, prompt, launcher}
    {}
    // Replaces any earlier form with a new one that is loaded and laid out.
    frmOutbox &open()
    {
        form = std::make_unique<frmOutbox>(ctx);
        form->Load();
        form->Relayout();
        return *form;
    }
    // Matches by prefix because node text may carry a count, such as "Files (3)"; no kind name is
    // a prefix of another, and nullptr comes back when none matches.
    QTreeWidgetItem *node(const QString &text) const
    {
        const QTreeWidgetItem *root = form->tvwOutbox->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0).startsWith(text))
                return root->child(i);
        return nullptr;
    }
    // The node, null or not, goes straight to NodeClick.
    void show(const QString &text) { form->NodeClick(node(text)); }
    QStringList column(int c) const
    {
        QStringList out;
        for (int i = 0; i < form->lvwItems->topLevelItemCount(); ++i)
            out << form->lvwItems->topLevelItem(i)->text(c);
        return out;
    }
    QStringList nodes() const
    {
        QStringList out;
        const QTreeWidgetItem *root = form->tvwOutbox->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            out << root->child(i)->text(0);
        return out;
    }

    OutboxFixture f;
    SettingsStore settings;
    ScriptedPrompt prompt;
    RecordingLauncher launcher;
    OutboxContext ctx;
    std::unique_ptr<frmOutbox> form;
};

// A contact record of 43 "|"-separated Latin-1 fields, empty except those set here; the previews
// test expects it to show Account acct and Gender Male.
QByteArray contact()
{
    QStringList fields(43);
    fields[0] = "0";
    fields[1] = "acct";
    fields[28] = "anna@example.org";
    fields[41] = "Anna Berg";
    fields[42] = "1";
    return fields.join('|').toLatin1();
}

void fill(const Outbox &o)
{
    const OutboxFixture &f = o.f;
    QVERIFY(f.queueMessage("ANNA@PC1", "Hello :-) and :P"));
    QVERIFY(f.queueMessage("ANNA@PC1", "Second line"));
    QVERIFY(f.write("ANNA@PC1", "c@D@Anna Berg.Contact", contact()));
    // The mail's HTML carries a link and a remote image, so previews can check that neither is
    // followed or fetched.
    QVERIFY(f.write("ANNA@PC1", "m@D@1536.Message",
                    OutboxFixture::mail("Ben <ben@example.org>", "anna@example.org", "Lunch",
                                        "<h3>Lunch at noon</h3><p>See <a href='http://x/'>menu</a>"
                                        "<img src='http://example.org/t.png'></p>",
                                        "Lunch at noon")));
    QVERIFY(f.write("ANNA@PC1", "j@D@Call.Journal", "0|bill|Called Ben"));
    QVERIFY(f.write("ANNA@PC1", "meeting.Calendar", "0|x"));
    QVERIFY(f.queueCopy("ANNA@PC1", "report.doc", "doc"));
    QVERIFY(f.queueCopy("ANNA@PC1", "todo.Task", "0|1h|bill|Write the report"));
    QVERIFY(f.queueCopy("BEN@PC2", "photo.jpg", "jpg"));
}

} // namespace

void tst_frmOutbox::initTestCase()
{
    // The program's own font where this machine has it, as Outbox starts.
    mDesktopFont = QApplication::font();
    DesignFont::Install();
}

void tst_frmOutbox::cleanupTestCase()
{
    QApplication::setFont(mDesktopFont);
}

void tst_frmOutbox::startUpCountsAndCaption()
{
    Outbox o;
    fill(o);
    frmOutbox &form = o.open();
    QCOMPARE(form.windowTitle(), QStringLiteral("Outbox of user Anna - Velmora"));
    QCOMPARE(o.nodes(),
             (QStringList{"Mails (1)", "Contacts (1)", "Appointments (1)", "Journals (1)",
                          "Tasks (1)", "Notes", "Instant Messages (1)", "Files (3)"}));
    QVERIFY(form.tvwOutbox->topLevelItem(0)->isExpanded());
    // Every kind shows whole, its count too, in the window's default size
    // ("Instant Messages (1)" is the widest), without scrolling sideways and
    // in the font the program draws in.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTreeWidget &tree = *form.tvwOutbox;
    const QAbstractItemView &view = tree;
    // The tree's one column must be at least as wide as its widest row needs.
    QVERIFY2(
        tree.columnWidth(0) >= view.sizeHintForColumn(0),
        qPrintable(
            QStringLiteral("%1 < %2").arg(tree.columnWidth(0)).arg(view.sizeHintForColumn(0))));
    const QRect seen = tree.viewport()->rect();
    for (int i = 0; i < tree.topLevelItem(0)->childCount(); ++i) {
        QTreeWidgetItem *kind = tree.topLevelItem(0)->child(i);
        const QRect at = tree.visualItemRect(kind);
        // The icon and the text with their margins, from where the row
        // begins; the column is as wide as the widest row, so a row's own
        // rect may run on past what it shows.
        const int needed =
            view.sizeHintForIndex(view.model()->index(i, 0, view.model()->index(0, 0))).width();
        // seen.right() is the last visible pixel, so right() + 1 is the first pixel past the
        // viewport.
        QVERIFY2(at.left() >= seen.left() && at.left() + needed <= seen.right() + 1,
                 qPrintable(QStringLiteral("%1 from x %2 needs %3 px, the tree shows 0..%4")
                                .arg(kind->text(0))
                                .arg(at.left())
                                .arg(needed)
                                .arg(seen.right())));
    }
    // Before any node is clicked, no rows are listed, the no-items text shows and the mode is
    // Normal.
    QCOMPARE(form.lvwItems->topLevelItemCount(), 0);
    QVERIFY(!form.txtNoItems->isHidden());
    QCOMPARE(form.viewMode(), QStringLiteral("Normal"));

    // With an empty display name the caption keeps the spaces on both sides of it, giving two in a
    // row.
    Outbox nameless{QString()};
    nameless.open();
    QCOMPARE(nameless.form->windowTitle(), QStringLiteral("Outbox of user  - Velmora"));
}

void tst_frmOutbox::kindViews_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QString>("mode");
    QTest::newRow("mails") << "Mails"
                           << "Outbox [Mails] of user Anna - Velmora"
                           << "Size" << QStringList{"2 KB"} << "Normal";
    QTest::newRow("appointments") << "Appointments"
                                  << "Outbox [Appointments] of user Anna - Velmora"
                                  << "Subject" << QStringList{""} << "Files";
    QTest::newRow("instant messages") << "Instant Messages"
                                      << "Outbox [Instant Messages] of user Anna - Velmora"
                                      << "Size" << QStringList{"1 KB"} << "Normal";
    QTest::newRow("files") << "Files"
                           << "Outbox [Files] of user Anna - Velmora"
                           << "Filename" << QStringList{"report.doc", "todo.Task", "photo.jpg"}
                           << "Files";
    QTest::newRow("notes, none") << "Notes"
                                 << "Outbox [Notes] of user Anna - Velmora"
                                 << "Size" << QStringList{} << "Normal";
}

void tst_frmOutbox::kindViews()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, header);
    QFETCH(QStringList, second);
    QFETCH(QString, mode);
    Outbox o;
    fill(o);
    frmOutbox &form = o.open();
    o.show("Contacts"); // a view before, so that every caption is set anew
    o.show(kind);
    QCOMPARE(form.shownKind().isEmpty(), false);
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(form.lvwItems->headerItem()->text(1), header);
    QCOMPARE(o.column(1), second);
    // The no-items text shows only when the kind has no rows.
    QCOMPARE(form.txtNoItems->isHidden(), !second.isEmpty());
    QCOMPARE(form.viewMode(), mode);
    // The preview pane is hidden exactly in Files mode, which here covers both Files and
    // Appointments; Appointments also show an empty Subject column.
    QCOMPARE(form.fraPreview->isHidden(), mode == "Files");
    // The node text gains " (n)" only for a non-zero count, where n is the number of rows listed.
    QCOMPARE(o.node(kind)->text(0),
             second.isEmpty() ? kind : kind + QStringLiteral(" (%1)").arg(second.size()));
}

void tst_frmOutbox::previews()
{
    Outbox o;
    fill(o);
    frmOutbox &form = o.open();

    o.show("Instant Messages");
    // The message preview is plain text with CRLF line ends, and each of the two smileys in "Hello
    // :-) and :P" becomes one object replacement character.
    const QString messages = form.rtfMesshow->Text();
    QVERIFY2(messages.startsWith("Posted Date : Dec 13,2026 09:05:07 AM\r\nHello "),
             qPrintable(messages));
    QCOMPARE(messages.count(QChar::ObjectReplacementCharacter), 2); // smile and tongue out
    QVERIFY(messages.contains("Second line"));
    QVERIFY(messages.endsWith("Second line\r\n")); // one empty line after the messages

    o.show("Contacts");
    const QString contact = form.rtfMesshow->Text();
    QVERIFY(contact.startsWith("Account                       :  acct\r\n"));
    QVERIFY(contact.contains("Gender                        :  Male"));
    // Contact lines are padded to a common column, so the preview must be in a fixed-pitch font.
    QVERIFY(form.rtfMesshow->currentCharFormat().fontFixedPitch());

    o.show("Mails");
    QVERIFY(form.rtfMesshow->isHidden());
    QVERIFY(!form.dhtPreview->isHidden());
    QCOMPARE(form.lblFrom->text(), QStringLiteral("ben@example.org"));
    QCOMPARE(form.lblTo->text(), QStringLiteral("anna@example.org"));
    QCOMPARE(form.lblSubject->text(), QStringLiteral("Lunch"));
    QVERIFY(form.dhtPreview->toPlainText().contains("Lunch at noon"));
    // Links in the mail do not open on click, and the remote image URL loads nothing.
    QVERIFY(!form.dhtPreview->openLinks());
    QVERIFY(!form.dhtPreview
                 ->loadResource(QTextDocument::ImageResource, QUrl("http://example.org/t.png"))
                 .isValid());

    // Files: a task copy is previewed as a task, a doc copy switches back.
    o.show("Files");
    QCOMPARE(form.viewMode(), QStringLiteral("Files"));
    QTreeWidgetItem *task = form.lvwItems->topLevelItem(1);
    form.ItemClick(task);
    QCOMPARE(form.viewMode(), QStringLiteral("Normal"));
    QVERIFY(form.rtfMesshow->Text().contains("BillingInformation       :  bill"));
    form.ItemClick(form.lvwItems->topLevelItem(2));
    QCOMPARE(form.viewMode(), QStringLiteral("Files"));
    QVERIFY(form.fraPreview->isHidden());
}

void tst_frmOutbox::deletions_data()
{
    QTest::addColumn<QList<int>>("selected"); // rows of 5, from 0
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("chosen");
    // The row left selected is whichever now sits where the first deleted row was. Deleting rows 1
    // and 3 leaves 1, 3 and 5.Note, with 3.Note at index 1; deleting row 0 leaves 2.Note at index
    // 0.
    QTest::newRow("rows 2 and 4") << QList<int>{1, 3} << true
                                  << QStringList{"1.Note", "3.Note", "5.Note"} << "3.Note";
    QTest::newRow("row 1") << QList<int>{0} << true
                           << QStringList{"2.Note", "3.Note", "4.Note", "5.Note"} << "2.Note";
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << true << QStringList{} << "";
    // Selecting nothing and answering No both leave all five files.
    QTest::newRow("none selected")
        << QList<int>{} << true << QStringList{"1.Note", "2.Note", "3.Note", "4.Note", "5.Note"}
        << "";
    QTest::newRow("answered No") << QList<int>{1} << false
                                 << QStringList{"1.Note", "2.Note", "3.Note", "4.Note", "5.Note"}
                                 << "";
}

void tst_frmOutbox::deletions()
{
    QFETCH(QList<int>, selected);
    QFETCH(bool, yes);
    QFETCH(QStringList, left);
    QFETCH(QString, chosen);
    Outbox o;
    // Each note holds "0|note i", so the preview of the chosen row names its number.
    for (int i = 1; i <= 5; ++i)
        QVERIFY(o.f.write("ANNA@PC1", QStringLiteral("%1.Note").arg(i),
                          "0|note " + QByteArray::number(i)));
    frmOutbox &form = o.open();
    o.show("Notes");
    for (int row : selected)
        form.lvwItems->topLevelItem(row)->setSelected(true);
    // ScriptedPrompt answers the next question with the scripted Yes or No.
    o.prompt.script(yes ? PromptService::Answer::Yes : PromptService::Answer::No);
    form.DeleteSelectedItems();

    // The question is asked once in every row, even when nothing is selected.
    QCOMPARE(o.prompt.texts(), QStringList{"Are you sure to delete the selected items?"});
    QCOMPARE(o.prompt.shown().first().title, QStringLiteral("Outbox"));
    // Files left on disk and rows left in the list must match; UserRole + 1 holds each row's file
    // name.
    QStringList files = QDir(o.f.data() + "/ANNA@PC1").entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, left);
    QStringList rows;
    for (int i = 0; i < form.lvwItems->topLevelItemCount(); ++i)
        rows << form.lvwItems->topLevelItem(i)->data(0, Qt::UserRole + 1).toString();
    QCOMPARE(rows, left);
    QCOMPARE(o.node("Notes")->text(0), left.isEmpty()
                                           ? QStringLiteral("Notes")
                                           : QStringLiteral("Notes (%1)").arg(left.size()));
    if (!chosen.isEmpty()) {
        const QList<QTreeWidgetItem *> now = form.lvwItems->selectedItems();
        QCOMPARE(now.size(), 1);
        QCOMPARE(now.first()->data(0, Qt::UserRole + 1).toString(), chosen);
        // chosen.left(1) is the note's digit, so the preview must show that note's text.
        QVERIFY(form.rtfMesshow->Text().contains("note " + chosen.left(1)));
    }
    if (left.isEmpty()) {
        QVERIFY(!form.txtNoItems->isHidden());
        // With every row gone, the preview is emptied and the no-items text returns.
        QCOMPARE(form.rtfMesshow->Text(), QString());
    }
}

void tst_frmOutbox::deleteKeepsWhatItCannotRemove()
{
    Outbox o;
    QVERIFY(o.f.queueCopy("ANNA@PC1", "a.txt", "a"));
    QVERIFY(o.f.queueCopy("ANNA@PC1", "b.txt", "b"));
    QFile target(o.f.root() + "/precious.txt");
    QVERIFY(target.open(QIODevice::WriteOnly) && target.write("keep") == 4);
    target.close();
    QVERIFY(QFile::link(target.fileName(), o.f.data() + "/ANNA@PC1/File@D@link.txt"));
    frmOutbox &form = o.open();
    o.show("Files");
    QCOMPARE(o.column(1), (QStringList{"a.txt", "b.txt", "link.txt"}));
    // b.txt turns into something that cannot be removed as a file.
    const QString b = o.f.data() + "/ANNA@PC1/File@D@b.txt";
    QVERIFY(QFile::remove(b));
    // A folder with a subfolder now stands where b.txt was and cannot be removed as a file, so one
    // of three deletions fails.
    QVERIFY(QDir().mkpath(b + "/inside"));
    form.SelectAll();
    CategoryWarnings warnings("velmora.outbox");
    form.DeleteSelectedItems();

    // The failure is logged under the velmora.outbox category with a backslash between folder and
    // file, and the same path appears in a second prompt after the question.
    QCOMPARE(warnings.lines(),
             QStringList{"1 item(s) could not be deleted: ANNA@PC1\\File@D@b.txt"});
    // Only the row that failed stays, and the node count drops to 1.
    QCOMPARE(o.column(1), QStringList{"b.txt"});
    QVERIFY(QFileInfo::exists(b));
    QVERIFY(QFileInfo::exists(target.fileName())); // the link went, not its target
    QVERIFY(!QFileInfo(o.f.data() + "/ANNA@PC1/File@D@link.txt").isSymLink());
    QCOMPARE(o.prompt.texts().size(), 2);
    QVERIFY(o.prompt.texts().last().contains("ANNA@PC1\\File@D@b.txt"));
    QCOMPARE(o.node("Files")->text(0), QStringLiteral("Files (1)"));
}

void tst_frmOutbox::aRowCostsTheSameAtAnyLength_data()
{
    // Adds one row per list size under test, in an int column named items.
    ScaleCost::addSizeRows("items");
}

// The list of a kind with n items, each in its recipient's folder: showing
// it and deleting every row cost per row what they cost with a hundred, and
// nothing is left behind.
void tst_frmOutbox::aRowCostsTheSameAtAnyLength()
{
    QFETCH(int, items);
    // Average thread time per row for showing the list and for deleting all of it; -1 marks a run
    // whose row counts came out wrong.
    struct Timed
    {
        double shown = 0;
        double deleted = 0;
    };
    const auto perRow = [](int n) {
        Outbox o;
        // Notes are spread over at most 100 folders, USER0@PC to USER99@PC, so beyond 100 notes
        // the folder count stays fixed and only the files per folder grow.
        for (int i = 0; i < n; ++i)
            o.f.write(QStringLiteral("USER%1@PC").arg(i % 100), QStringLiteral("%1.Note").arg(i),
                      "0|note");
        frmOutbox &form = o.open();
        Timed t;
        qint64 start = ScaleCost::threadNs();
        o.show("Notes");
        t.shown = double(ScaleCost::threadNs() - start) / n;
        if (form.lvwItems->topLevelItemCount() != n)
            return Timed{-1, -1};
        form.SelectAll();
        // Yes is scripted first, because DeleteSelectedItems asks before deleting.
        o.prompt.script(PromptService::Answer::Yes);
        start = ScaleCost::threadNs();
        form.DeleteSelectedItems();
        t.deleted = double(ScaleCost::threadNs() - start) / n;
        if (form.lvwItems->topLevelItemCount() != 0 || o.node("Notes")->text(0) != "Notes")
            return Timed{-1, -1};
        return t;
    };
    // Each size is measured in a fresh Outbox and compared with a run of 100.
    const Timed atSize = perRow(items);
    const Timed at100 = perRow(100);
    QVERIFY(atSize.shown >= 0 && at100.shown >= 0);
    // Below a hundred the window's own work (the first preview), not its rows', is what shows.
    if (items < 100)
        return;
    // ScaleCost::flat compares the per-row cost at this size with the cost at 100; told builds the
    // failure message.
    QVERIFY2(ScaleCost::flat(atSize.shown, at100.shown),
             ScaleCost::told(atSize.shown, at100.shown, items));
    QVERIFY2(ScaleCost::flat(atSize.deleted, at100.deleted),
             ScaleCost::told(atSize.deleted, at100.deleted, items));
}

void tst_frmOutbox::openOnlyQueuedCopiesInsideTheirFolder()
{
    Outbox o;
    QVERIFY(o.f.queueCopy("ANNA@PC1", "report.doc", "doc"));
    QVERIFY(o.f.queueCopy("ANNA@PC1", "run.sh", "#!/bin/sh\necho hi\n"));
    QFile outside(o.f.root() + "/outside.doc");
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.close();
    // zlink.doc is a symbolic link to a file outside the folder and sorts last among the three
    // copies.
    QVERIFY(QFile::link(outside.fileName(), o.f.data() + "/ANNA@PC1/File@D@zlink.doc"));
    QVERIFY(o.f.write("ANNA@PC1", "n.Note", "0|x"));
    frmOutbox &form = o.open();
    const QString folder = o.f.data() + "/ANNA@PC1";

    o.show("Notes");
    // For Notes the list menu comes up without Open, and OpenSelected launches nothing.
    QVERIFY(form.PrepareListMenu());
    QVERIFY(!form.mnuOpen->isVisible());
    form.lvwItems->topLevelItem(0)->setSelected(true);
    form.OpenSelected();
    QVERIFY(o.launcher.opened.isEmpty());

    o.show("Files");
    QVERIFY(form.PrepareListMenu());
    QVERIFY(form.mnuOpen->isVisible());
    QStringList opened;
    // The three rows are report.doc, run.sh and zlink.doc; each is made current on its own and
    // opened.
    for (int i = 0; i < 3; ++i) {
        form.lvwItems->clearSelection();
        form.lvwItems->setCurrentItem(form.lvwItems->topLevelItem(i));
        form.OpenSelected();
    }
    for (const QUrl &url : o.launcher.opened)
        opened << url.toLocalFile();
    // The script opens its folder; the link is not followed.
    QCOMPARE(opened, (QStringList{folder + "/File@D@report.doc", folder}));
    // Nothing was started as a program, and no prompt was needed.
    QVERIFY(o.launcher.started.isEmpty());
    QVERIFY(o.prompt.shown().isEmpty());

    // A desktop without a program for the file: the user hears of it.
    o.launcher.opens = false;
    form.lvwItems->clearSelection();
    form.lvwItems->setCurrentItem(form.lvwItems->topLevelItem(0));
    form.OpenSelected();
    QCOMPARE(o.prompt.texts(), QStringList{"There is no program on this computer to open " +
                                           form.lvwItems->topLevelItem(0)->text(1) + "."});
    o.launcher.opens = true;

    // Removing the only note leaves Notes empty.
    QVERIFY(QFile::remove(folder + "/n.Note"));
    o.show("Notes");
    QVERIFY(!form.PrepareListMenu()); // an empty list shows no menu
}

void tst_frmOutbox::refreshKeepsTheKind()
{
    Outbox o;
    fill(o);
    frmOutbox &form = o.open();
    // RefreshOutbox right after open shows the Message kind under the Mails caption.
    form.RefreshOutbox();
    QCOMPARE(form.shownKind(), QStringLiteral("Message"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Outbox [Mails] of user Anna - Velmora"));
    o.show("Journals");
    // A journal written after the kind is shown does not appear on a second click of the same
    // node; only RefreshOutbox rereads it, still on Journal, and the count becomes 2.
    QVERIFY(o.f.write("BEN@PC2", "k.Journal", "0|x"));
    QCOMPARE(form.lvwItems->topLevelItemCount(), 1);
    o.show("Journals"); // the kind shown is not read again
    QCOMPARE(form.lvwItems->topLevelItemCount(), 1);
    form.RefreshOutbox();
    QCOMPARE(form.shownKind(), QStringLiteral("Journal"));
    QCOMPARE(form.lvwItems->topLevelItemCount(), 2);
    QCOMPARE(o.node("Journals")->text(0), QStringLiteral("Journals (2)"));
}

void tst_frmOutbox::settingsAtClose()
{
    Outbox o;
    fill(o);
    // Settings are in twips; WindowHeight is junk, so the window keeps a height of its own.
    QVERIFY(o.settings.SaveSetting("Outbox", "HSplt", "3300"));
    QVERIFY(o.settings.SaveSetting("Outbox", "VSplt", "3000"));
    QVERIFY(o.settings.SaveSetting("Outbox", "WindowWidth", "9080"));
    QVERIFY(o.settings.SaveSetting("Outbox", "WindowHeight", "junk"));
    frmOutbox &form = o.open();
    // 9080 twips open as 600 pixels wide (600 × 15 + 80 = 9080), and VSplt 3000 gives a tree 200
    // pixels wide.
    QCOMPARE(form.width(), 600);
    const QRect list = form.layout().geometry().list;
    QCOMPARE(list.y() + list.height(), 3300); // the restored border, not the design one
    QCOMPARE(form.tvwOutbox->width(), 200);

    o.show("Files");
    // Closing in Files mode saves the Normal border of 3300, not the Files list bottom. It also
    // writes back the width 9080 unchanged and the height as pixels × 15 + 390.
    form.close();
    QCOMPARE(o.settings.GetSetting("Outbox", "HSplt"), QStringLiteral("3300"));
    QCOMPARE(o.settings.GetSetting("Outbox", "WindowWidth"), QStringLiteral("9080"));
    QCOMPARE(o.settings.GetSetting("Outbox", "WindowHeight"),
             QString::number(form.height() * 15 + 390));
    QCOMPARE(o.settings.GetSetting("Outbox", "VSplt"), QStringLiteral("3000"));

    o.show("Mails");
    // In Mails, a border dropped at 2400 is what the next close saves.
    form.layout().DropListBar(2400);
    form.close();
    QCOMPARE(o.settings.GetSetting("Outbox", "HSplt"), QStringLiteral("2400"));
}

void tst_frmOutbox::screenshots()
{
    // Pictures for a person to look at: VELMORA_SCREENSHOTS names the folder.
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    // Without the variable the test is skipped, so normal runs write no pictures.
    if (folder.isEmpty())
        QSKIP("VELMORA_SCREENSHOTS not set");
    Outbox o;
    fill(o);
    frmOutbox &form = o.open();
    form.show();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const char *kind : {"Mails", "Instant Messages", "Contacts", "Files"}) {
        o.show(kind);
        // Spaces are dropped from the kind in the file name, as in outbox-InstantMessages.png.
        QVERIFY(form.grab().save(folder + "/outbox-" + QString(kind).remove(' ') + ".png"));
    }
}

VELMORA_TEST(tst_frmOutbox)
#include "tst_frmOutbox.moc"
