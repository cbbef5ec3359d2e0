/*
 * Feeds RecordCheck::namesAreSane one MessageRecord per row, with a single field replaced, and
 * compares the result with the expected verdict. The rows cover control characters that must be
 * refused, such as tab, CR LF, escape, delete, U+0085 and bell. Other letters and a soft hyphen
 * must pass. They also test lengths at and one past each bound.
 */
#include "core/MessageRecord.h"
#include "core/RecordCheck.h"

#include "support/TestRegistry.h"

#include <QtTest>

// Names a peer sends are kept in the lists on disk and shown in the windows:
// a record whose names are too long or hold a control character goes no
// further; one whose names are just as long as they may be does.
class tst_RecordCheck : public QObject
{
    Q_OBJECT
private slots:
    void namesTooLongOrWithControlsAreRefused_data();
    void namesTooLongOrWithControlsAreRefused();
};

void tst_RecordCheck::namesTooLongOrWithControlsAreRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sane");
    QTest::newRow("plain names") << "LGN" << 4 << "Bob Smith" << true;
    QTest::newRow("other letters and a soft hyphen")
        << "LGN" << 4 << QStringLiteral("Jos\u00e9 B\u00adrown") << true;
    QTest::newRow("tab in the user") << "LGN" << 3 << "BO\tB" << false;
    QTest::newRow("line break in the display name") << "LGN" << 4 << "Bob\r\nSmith" << false;
    QTest::newRow("escape in the host") << "LGN" << 1 << QStringLiteral("PC\u001b5") << false;
    QTest::newRow("delete in the department") << "LGN" << 5 << "SA\x7fLES" << false;
    QTest::newRow("next line in the display name")
        << "LGN" << 4 << QStringLiteral("Bob\u0085Smith") << false;
    QTest::newRow("bell in a new display name") << "NCH" << 3 << "Bob\a" << false;
    QTest::newRow("tab in a chat's sender") << "CHT" << 7 << "BO\tB" << false;
    // User and host names are bound by kMaxNameLength and display names by kMaxTextLength. Every
    // "at the bound" row passes and every row one character past fails.
    const int name = RecordCheck::kMaxNameLength, text = RecordCheck::kMaxTextLength;
    QTest::newRow("user at the bound") << "LGN" << 3 << QString(name, 'B') << true;
    QTest::newRow("user past the bound") << "LGN" << 3 << QString(name + 1, 'B') << false;
    QTest::newRow("host at the bound") << "QUT" << 1 << QString(name, 'P') << true;
    QTest::newRow("display name at the bound") << "LGN" << 4 << QString(text, 'b') << true;
    QTest::newRow("display name past the bound") << "LGN" << 4 << QString(text + 1, 'b') << false;
    QTest::newRow("new display name at the bound") << "NCH" << 3 << QString(text, 'b') << true;
}

void tst_RecordCheck::namesTooLongOrWithControlsAreRefused()
{
    QFETCH(QString, command);
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(bool, sane);
    // The base record passes the check, and field(n) replaces only field n. A row's verdict
    // therefore rests on its text alone, while the command decides which name that field holds,
    // such as the display name in field 4 of LGN or the new one in field 3 of NCH.
    MessageRecord r{command, "PC5", "127.0.0.5", "BOB", "Bob", "SALES", {}, "BOB", "Male"};
    r.field(field) = text;
    QCOMPARE(RecordCheck::namesAreSane(r), sane);
}

VELMORA_TEST(tst_RecordCheck)
#include "tst_RecordCheck.moc"
