/*
 * Checks the ModCommon helpers and mdlGetFolder::GetFolderPath, each against a table of inputs and
 * expected outputs. Covered are path joining, proper-casing, trimming CR LF pairs, function key
 * names, clipboard cleanup, file existence and Windows-1252 text reading, ShellOpen through a
 * RecordingLauncher, combo box completion, and folder lookup by kind. Most slots are data driven:
 * the _data table lists rows and the slot calls one function per row.
 */
#include "core/ModCommon.h"
#include "core/mdlGetFolder.h"
#include "platform/AppPaths.h"
#include "support/TestRegistry.h"

#include "support/RecordingLauncher.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class tst_ModCommon : public QObject
{
    Q_OBJECT
private slots:
    void joinPath_data();
    void joinPath();
    void properCase_data();
    void properCase();
    void trimCrLf_data();
    void trimCrLf();
    void functionKeyName_data();
    void functionKeyName();
    void clipboardText_data();
    void clipboardText();
    void fileReaders();
    void shellOpenNeverUsesAShell();
    void autoComplete_data();
    void autoComplete();
    void folderOfEveryKind();
};

// JoinPath puts exactly one slash between folder and name, whether or not the folder already ends
// in one. An empty folder gives "/x".
void tst_ModCommon::joinPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("joined");
    QTest::newRow("no separator") << "/home/a"
                                  << "Velmo"
                                  << "/home/a/Velmo";
    QTest::newRow("final separator") << "/home/a/"
                                     << "Velmo"
                                     << "/home/a/Velmo";
    QTest::newRow("empty folder") << ""
                                  << "x"
                                  << "/x";
}

void tst_ModCommon::joinPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, joined);
    QCOMPARE(ModCommon::JoinPath(folder, name), joined);
}

// Only the first character of the whole string is raised, and the rest is lowered across
// punctuation: "JOHN@PC-07" becomes "John@pc-07", not "John@Pc-07".
void tst_ModCommon::properCase_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("capitals") << "JOHN@PC-07"
                              << "John@pc-07";
    QTest::newRow("one char") << "j"
                              << "J";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("mixed") << "mArY"
                           << "Mary";
    // A sigma that ends a word is the final one, as the name was typed;
    // one typed in lower case stays as it was.
    QTest::newRow("Greek sigma")
        << QStringLiteral("\u039f\u0394\u03a5\u03a3\u03a3\u0395\u0391\u03a3 "
                          "\u03a3@\u03a0\u03a9\u039b\u0397\u03a3\u0395\u0399\u03a3\u03c3")
        << QStringLiteral("\u039f\u03b4\u03c5\u03c3\u03c3\u03b5\u03b1\u03c2 "
                          "\u03c3@\u03c0\u03c9\u03bb\u03b7\u03c3\u03b5\u03b9\u03c3\u03c3");
}

void tst_ModCommon::properCase()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(ModCommon::ProperCase(in), out);
}

// Only whole "\r\n" pairs at either end are removed, however many there are. Inner pairs, a lone
// LF and spaces are kept.
void tst_ModCommon::trimCrLf_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("only pairs") << "\r\n\r\n"
                                << "";
    QTest::newRow("both ends") << "\r\nab\r\n\r\n"
                               << "ab";
    QTest::newRow("inner kept") << "a\r\nb"
                                << "a\r\nb";
    QTest::newRow("lone LF kept") << "ab\n"
                                  << "ab\n";
    QTest::newRow("spaces kept") << " ab \r\n"
                                 << " ab ";
}

void tst_ModCommon::trimCrLf()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(ModCommon::TrimCrLf(in), out);
}

// Only F2 through F12 get a name. F1, F13 and any other key give an empty string.
void tst_ModCommon::functionKeyName_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("F1") << int(Qt::Key_F1) << "";
    QTest::newRow("F2") << int(Qt::Key_F2) << "F2";
    QTest::newRow("F10") << int(Qt::Key_F10) << "F10";
    QTest::newRow("F12") << int(Qt::Key_F12) << "F12";
    QTest::newRow("F13") << int(Qt::Key_F13) << "";
    QTest::newRow("letter") << int(Qt::Key_A) << "";
}

void tst_ModCommon::functionKeyName()
{
    QFETCH(int, key);
    QFETCH(QString, name);
    QCOMPARE(ModCommon::FunctionKeyName(key), name);
}

// Leading spaces go. In "   hello  \r\n" only the final CR LF is removed from the end, so the
// spaces before it stay, while "  hi  " loses its trailing spaces. A lone CR is not removed.
void tst_ModCommon::clipboardText_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("one char") << "x"
                              << "x";
    QTest::newRow("spaces and line end") << "   hello  \r\n"
                                         << "hello  ";
    QTest::newRow("trailing spaces") << "  hi  "
                                     << "hi";
    QTest::newRow("lone CR") << "hi\r"
                             << "hi\r";
}

void tst_ModCommon::clipboardText()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(ModCommon::CleanClipboardText(in), out);
}

// FileExists is true only for a non-empty regular file: an empty file, a missing path and a folder
// all give false.
void tst_ModCommon::fileReaders()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty"));
    const QString text = dir.filePath(QStringLiteral("text"));
    // Opening for writing is enough to create the empty file.
    QFile(empty).open(QIODevice::WriteOnly);
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // What Windows-1252 lacks is kept as its number; a reference to a
    // letter 1252 has is no reference of ours and stays as it is.
    f.write("caf\xe9 \x80 &#1046;&#38;#&#233;");
    f.close();
    QVERIFY(!ModCommon::FileExists(empty));
    QVERIFY(!ModCommon::FileExists(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(!ModCommon::FileExists(dir.path()));
    QVERIFY(ModCommon::FileExists(text));
    QCOMPARE(ModCommon::ReadFileText(empty), QString());
    // The bytes are read as Windows-1252, so 0xE9 gives é and 0x80 gives €. &#1046; becomes Ж, and
    // &#38; becomes &.
    QCOMPARE(ModCommon::ReadFileText(text), QStringLiteral("café € Ж&#&#233;"));
}

// A URL goes to the launcher's opened list. A command line and an empty string are refused, and
// nothing is started for them.
void tst_ModCommon::shellOpenNeverUsesAShell()
{
    QTemporaryDir dir;
    RecordingLauncher launcher;
    QVERIFY(ModCommon::ShellOpen(launcher, QStringLiteral("https://example.org/a?b=1")));
    QCOMPARE(launcher.opened.size(), 1);
    QVERIFY(!ModCommon::ShellOpen(launcher, QStringLiteral("rm -rf / ; echo")));
    QVERIFY(!ModCommon::ShellOpen(launcher, QString()));
    QCOMPARE(launcher.started.size(), 0);

    const QString program = dir.filePath(QStringLiteral("tool"));
    QFile p(program);
    QVERIFY(p.open(QIODevice::WriteOnly));
    p.write("#!/bin/sh\n");
    p.close();
    // The file gets the owner-execute permission before ShellOpen is asked to run it.
    p.setPermissions(p.permissions() | QFile::ExeOwner);
    QVERIFY(ModCommon::ShellOpen(launcher, program));
    QCOMPARE(launcher.started.size(), 1);
    // The file is started as the program itself, with no arguments added.
    QCOMPARE(launcher.started.first().program, program);
    QVERIFY(launcher.started.first().arguments.isEmpty());
}

void tst_ModCommon::autoComplete_data()
{
    // Keys typed one after the other into an empty box, each one completed
    // as the key handler does it.
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    const QStringList shops{"Sales", "Stores"};
    // Each key completes the text to the first item that starts with it, ignoring case, and
    // selects the completed tail so the next key replaces it.
    QTest::newRow("one key takes the first match") << shops << "s"
                                                   << "Sales"
                                                   << "ales";
    QTest::newRow("second key completes anew") << shops << "st"
                                               << "Stores"
                                               << "ores";
    QTest::newRow("typed through to the end") << shops << "sales"
                                              << "Sales"
                                              << "";
    // "s" gives "Sales" with "ales" selected. "x" replaces the selection, giving "Sx", which
    // matches nothing, so the text stays as typed with nothing selected.
    QTest::newRow("past every entry") << shops << "sx"
                                      << "Sx"
                                      << "";
    QTest::newRow("empty list") << QStringList() << "abc"
                                << "abc"
                                << "";
    QTest::newRow("first match wins") << QStringList{"Anna", "Andrew"} << "a"
                                      << "Anna"
                                      << "nna";
    // "a" and "an" both complete to "Anna". "and" no longer matches Anna, so it completes to
    // "Andrew" with "rew" selected.
    QTest::newRow("later entry after a miss of the first") << QStringList{"Anna", "Andrew"} << "and"
                                                           << "Andrew"
                                                           << "rew";
}

void tst_ModCommon::autoComplete()
{
    QFETCH(QStringList, items);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QComboBox box;
    box.setEditable(true);
    box.addItems(items);
    // addItems on an editable box shows the first item in the line edit, so the line edit is
    // cleared to start typing from empty.
    box.lineEdit()->clear();
    for (QChar key : keys)
        ModCommon::AutoCompleteCombo(&box, key);
    QCOMPARE(box.lineEdit()->text(), text);
    QCOMPARE(box.lineEdit()->selectedText(), selected);
}

// Kinds 0 through 29 each map to an absolute path. Kind 3 is the documents folder and kind 5 the
// autostart folder. Kinds 30 and -1 give an empty string.
void tst_ModCommon::folderOfEveryKind()
{
    AppPaths paths;
    paths.documents = QStringLiteral("/home/ann/Documents");
    paths.autostartFolder = QStringLiteral("/home/ann/.config/autostart");
    for (int kind = 0; kind <= 29; ++kind) {
        const QString folder = mdlGetFolder::GetFolderPath(paths, kind);
        // The failure message names the kind that gave a relative or empty path.
        QVERIFY2(QDir::isAbsolutePath(folder), qPrintable(QString::number(kind)));
    }
    QCOMPARE(mdlGetFolder::GetFolderPath(paths, 3), paths.documents);
    QCOMPARE(mdlGetFolder::GetFolderPath(paths, 5), paths.autostartFolder);
    QCOMPARE(mdlGetFolder::GetFolderPath(paths, 30), QString());
    QCOMPARE(mdlGetFolder::GetFolderPath(paths, -1), QString());
}

VELMORA_TEST(tst_ModCommon)
#include "tst_ModCommon.moc"
