/*
 * Checks what GreetingCommandLine::NoticeText returns for each command line: whether it gives a
 * notice at all, and if so its text. The rows show the rules. The marker "Velmo" and the "<DE>"
 * separator must match exactly, including case. A User line needs a name and an event text. A
 * Files line needs the item that was received. Any other kind still gives a notice, but with an
 * empty text.
 */
#include "Greetings/GreetingCommandLine.h"

#include "support/TestRegistry.h"

#include <QtTest>

// What the pop-up shows for each command line, and which command lines end
// the program without a window.
class tst_GreetingCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void noticeForEachCommandLine_data();
    void noticeForEachCommandLine();
};

void tst_GreetingCommandLine::noticeForEachCommandLine_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");

    // Traced: the line splits into marker, kind User, name "Anna" and event "logged in."; the
    // notice is the name, a newline, a space and the event.
    QTest::newRow("log in") << "Velmo<DE>User<DE>Anna<DE>logged in." << true << "Anna\n logged in.";
    QTest::newRow("log out") << "Velmo<DE>User<DE>Anna Berg<DE>logged out." << true
                             << "Anna Berg\n logged out.";
    QTest::newRow("item received") << "Velmo<DE>Files<DE>Message" << true << "Message\n received";
    // An unknown kind is still a notice; its empty text is different from getting no value at all.
    QTest::newRow("unknown kind shows an empty card") << "Velmo<DE>Other<DE>Anna" << true << "";
    QTest::newRow("unknown kind alone") << "Velmo<DE>Other" << true << "";
    QTest::newRow("fields beyond the last are ignored")
        << "Velmo<DE>User<DE>Anna<DE>logged in.<DE>extra" << true << "Anna\n logged in.";
    // The carriage return, line feed, tab, escape and bell characters are all removed from the
    // peer's fields, so "An\r\nna\t\x1b" becomes "Anna".
    QTest::newRow("control characters of a peer are dropped")
        << QStringLiteral("Velmo<DE>User<DE>An\r\nna\t\x1b<DE>logged\x07 in.") << true
        << "Anna\n logged in.";
    QTest::newRow("separator in another case stays text")
        << "Velmo<DE>Files<DE>Mail<de>x" << true << "Mail<de>x\n received";

    // From here on every row expects no value, and their text column is never compared.
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("marker only") << "Velmo" << false << "";
    QTest::newRow("marker in another case") << "velmo<DE>User<DE>Anna<DE>logged in." << false << "";
    QTest::newRow("other marker") << "Velmox<DE>Files<DE>Message" << false << "";
    QTest::newRow("user without event text") << "Velmo<DE>User<DE>Anna" << false << "";
    QTest::newRow("files without kind") << "Velmo<DE>Files" << false << "";
}

void tst_GreetingCommandLine::noticeForEachCommandLine()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, shown);
    QFETCH(QString, text);

    // An empty optional means the command line gives no window; a value holds the text the card
    // shows.
    const std::optional<QString> notice = GreetingCommandLine::NoticeText(commandLine);
    QCOMPARE(notice.has_value(), shown);
    // The value is read only when one is expected, because an empty optional has nothing to
    // dereference.
    if (shown)
        QCOMPARE(*notice, text);
}

VELMORA_TEST(tst_GreetingCommandLine)
#include "tst_GreetingCommandLine.moc"
