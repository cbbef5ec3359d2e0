/*
 * Drives the user properties dialog through a copy of the main window and checks what it displays
 * and what it writes to the chat shortcut file. Each test builds a fresh MainWindowCopy and either
 * logs a user in or seeds the last-users list. It then calls ShowProperties with an on-line id or
 * an offline key and reads the dialog's widgets and the shortcut file back. Refused letters are
 * observed through the scripted prompt's recorded texts.
 */
#include "MainWindowCopy.h"

#include "core/MessageRecord.h"
#include "mainwindow/ChatShortcuts.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/ShortcutKeys.h"
#include "mainwindow/frmProperties.h"

#include "support/ScriptedPrompt.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// LastUserEntry must be registered as a metatype so QFETCH can carry it as a data-driven test
// column.
Q_DECLARE_METATYPE(LastUserEntry)

namespace {

QString bobbyLogsIn(MainWindowCopy &copy)
{
    // The returned id is what the dialog is opened with, and onLineUser expects the same string in
    // the host IP label.
    return copy.logsIn(5, "bob", "BOBBY");
}

QString shown(const frmProperties &d)
{
    // The order is fixed: the text box, then five labels, joined by " | ", so every expected
    // string in the data rows must list fields in this order.
    return QStringList{d.txtUserName->text(), d.lblUserName->text(), d.lblHostIp->text(),
                       d.lblHostName->text(), d.lblGender->text(),   d.lblGroup->text()}
        .join(" | ");
}

QByteArray fileOf(MainWindowCopy &copy)
{
    QFile file(ChatShortcuts::FileName(copy.ctx()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Types into the letter box as a user would, then presses OK.
void typeAndConfirm(frmProperties &d, const QString &typed)
{
    // Clearing first makes the typed text the whole content, so passing "" submits an empty
    // letter.
    d.txtKeys->clear();
    QTest::keyClicks(d.txtKeys, typed);
    QTest::mouseClick(d.cmdOk, Qt::LeftButton);
}

} // namespace

// The user properties dialog: what it shows of on-line and offline users and
// how it gives, changes and clears a user's chat letter.
class tst_frmProperties : public QObject
{
    Q_OBJECT
private slots:
    void onLineUser();
    void offlineUser_data();
    void offlineUser();
    void ownPropertiesOfferNoLetter();
    void letterBoxKeepsOneCapital_data();
    void letterBoxKeepsOneCapital();
    void givingChangingAndClearingLetters();
};

void tst_frmProperties::onLineUser()
{
    MainWindowCopy copy;
    const QString bob = bobbyLogsIn(copy);
    copy.main().ShowProperties(bob, QString());
    frmProperties &d = *copy.main().propertiesWindow();
    QVERIFY(d.isVisible());
    QCOMPARE(d.windowTitle(), QString("User Properties - Velmora"));
    // Bob's id fills the host IP label, and the login inputs "bob", "BOBBY" and 5 come back as
    // "Bob", "Bobby" and "Pc5".
    QCOMPARE(shown(d), QString("Bobby | Bob | %1 | Pc5 | Male | Sales").arg(bob));
    QVERIFY(d.shortcutRowShown());
    QCOMPARE(d.txtKeys->text(), QString());

    typeAndConfirm(d, "b");
    QVERIFY(!d.isVisible());
    // The small "b" is stored upper-case, and each record is NAME|HOST|LETTER ended by CRLF.
    QCOMPARE(fileOf(copy), QByteArray("BOB|PC5|B\r\n"));

    // The letter is shown the next time, and the same letter confirmed again
    // rewrites the file unchanged.
    copy.main().ShowProperties(bob, QString());
    QCOMPARE(d.txtKeys->text(), QString("B"));
    QTest::mouseClick(d.cmdOk, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QCOMPARE(fileOf(copy), QByteArray("BOB|PC5|B\r\n"));

    // Bob leaves while the dialog is open: OK closes it and saves nothing.
    copy.main().ShowProperties(bob, QString());
    // With Bob gone from the users map, OK closes the dialog without writing, so the file keeps
    // the earlier line.
    copy.ctx().Users.remove(bob);
    typeAndConfirm(d, "z");
    QVERIFY(!d.isVisible());
    QCOMPARE(fileOf(copy), QByteArray("BOB|PC5|B\r\n"));
}

void tst_frmProperties::offlineUser_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<LastUserEntry>("entry");
    QTest::addColumn<QString>("expected");
    const QString off = "<Offline User>";
    // The offline marker fills the IP label. In "empty columns" it also replaces each empty
    // column, and in "key without a host" the "@" key gives no name or host, so it fills those
    // fields as well.
    QTest::newRow("every column") << "ERIN@PC9" << LastUserEntry{"FEMALE", "Erin the nick", "SALES"}
                                  << QString("Erin | Erin | %1 | Pc9 | Female | Sales").arg(off);
    QTest::newRow("empty columns") << "ERIN@PC9" << LastUserEntry{"", "", ""}
                                   << QString("Erin | Erin | %1 | Pc9 | %1 | %1").arg(off);
    QTest::newRow("key without a host") << "@" << LastUserEntry{"MALE", "x", "HR"}
                                        << QString("%1 | %1 | %1 | %1 | Male | Hr").arg(off);
}

void tst_frmProperties::offlineUser()
{
    QFETCH(QString, key);
    QFETCH(LastUserEntry, entry);
    QFETCH(QString, expected);
    MainWindowCopy copy;
    // The user exists only in the last-users list, so ShowProperties gets an empty id and the key
    // instead.
    copy.ctx().lvwLastUsers.set(key, entry);
    copy.main().ShowProperties(QString(), key);
    frmProperties &d = *copy.main().propertiesWindow();
    QCOMPARE(shown(d), expected);
    QVERIFY(d.shortcutRowShown());
}

void tst_frmProperties::ownPropertiesOfferNoLetter()
{
    MainWindowCopy copy;
    copy.main().ShowProperties(copy.ownIp(), QString());
    frmProperties &d = *copy.main().propertiesWindow();
    QVERIFY(!d.shortcutRowShown());
    // isVisibleTo checks that the box is hidden within the dialog itself, whether or not the
    // dialog is on screen.
    QVERIFY(!d.txtKeys->isVisibleTo(&d));
    QTest::mouseClick(d.cmdOk, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    // No file exists, so OK on one's own properties writes nothing.
    QCOMPARE(fileOf(copy), QByteArray("<none>"));
}

void tst_frmProperties::letterBoxKeepsOneCapital_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // The box keeps at most one character and upper-cases letters, while digits, punctuation and
    // space are rejected and leave it empty.
    QTest::newRow("small letter") << "k"
                                  << "K";
    QTest::newRow("second character dropped") << "kq"
                                              << "K";
    QTest::newRow("digit") << "7"
                           << "";
    QTest::newRow("punctuation") << "?"
                                 << "";
    QTest::newRow("space") << " "
                           << "";
}

void tst_frmProperties::letterBoxKeepsOneCapital()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    MainWindowCopy copy;
    copy.main().ShowProperties(bobbyLogsIn(copy), QString());
    frmProperties &d = *copy.main().propertiesWindow();
    QTest::keyClicks(d.txtKeys, typed);
    QCOMPARE(d.txtKeys->text(), kept);
}

void tst_frmProperties::givingChangingAndClearingLetters()
{
    MainWindowCopy copy;
    const QString bob = bobbyLogsIn(copy);
    copy.ctx().lvwLastUsers.set("ERIN@PC9", LastUserEntry{"FEMALE", "", "SALES"});
    copy.ctx().lvwLastUsers.set("CARL@PC3", LastUserEntry{"MALE", "", "HR"});
    MainWindowSubsystem &main = copy.main();

    main.ShowProperties(bob, QString());
    frmProperties &d = *main.propertiesWindow();
    typeAndConfirm(d, "a");
    main.ShowProperties(QString(), "CARL@PC3");
    typeAndConfirm(d, "c");
    QCOMPARE(fileOf(copy), QByteArray("BOB|PC5|A\r\nCARL|PC3|C\r\n"));

    // Erin asks for Bob's letter: refused, and the letter stays selected.
    main.ShowProperties(QString(), "ERIN@PC9");
    typeAndConfirm(d, "A");
    QVERIFY(d.isVisible());
    // "A" already belongs to Bob, so OK is refused, the dialog stays open and exactly one prompt
    // names the holder.
    QCOMPARE(copy.copy().prompt().texts(),
             QStringList{"Ctrl+Shift+A assigned already to the user Bob@pc5!"});
    QCOMPARE(d.txtKeys->selectedText(), QString("A"));
    QCOMPARE(fileOf(copy), QByteArray("BOB|PC5|A\r\nCARL|PC3|C\r\n"));
    // A free letter is then accepted and Erin's record is appended after Carl's.
    typeAndConfirm(d, "e");
    QVERIFY(!d.isVisible());

    // Bob moves from A to B: his record goes to the end.
    main.ShowProperties(bob, QString());
    typeAndConfirm(d, "b");
    // Changing Bob's letter drops his old line and appends a new one, so the file order follows
    // the last assignment, and Letters() follows the same order.
    QCOMPARE(fileOf(copy), QByteArray("CARL|PC3|C\r\nERIN|PC9|E\r\nBOB|PC5|B\r\n"));
    QCOMPARE(main.shortcutKeys().shortcuts().Letters(), (QStringList{"C", "E", "B"}));

    // Clearing Carl's letter drops his line; Esc closes without saving.
    main.ShowProperties(QString(), "CARL@PC3");
    typeAndConfirm(d, "");
    QCOMPARE(fileOf(copy), QByteArray("ERIN|PC9|E\r\nBOB|PC5|B\r\n"));
    main.ShowProperties(bob, QString());
    // Bob's line is removed too, leaving only Erin's, and the Esc below discards the typed "x".
    typeAndConfirm(d, "");
    main.ShowProperties(QString(), "ERIN@PC9");
    QTest::keyClicks(d.txtKeys, "x");
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(fileOf(copy), QByteArray("ERIN|PC9|E\r\n"));

    // A user without a letter cleared again writes nothing.
    QFile::remove(ChatShortcuts::FileName(copy.ctx()));
    main.ShowProperties(QString(), "CARL@PC3");
    typeAndConfirm(d, "");
    QCOMPARE(fileOf(copy), QByteArray("<none>"));
}

VELMORA_TEST(tst_frmProperties)
#include "tst_frmProperties.moc"
