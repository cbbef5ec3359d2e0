#include "platform/CodePage.h"
#include "platform/CodePageKept.h"

#include "support/TestRegistry.h"

#include <QtTest>

// 8-bit text that names the characters its code page lacks as "&#N;".
class tst_CodePageKept : public QObject
{
    Q_OBJECT
private slots:
    void onlyCharactersAreReadFromReferences_data();
    void onlyCharactersAreReadFromReferences();
};

void tst_CodePageKept::onlyCharactersAreReadFromReferences_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("a letter the code page lacks")
        << QByteArray("a&#1046;b") << QStringLiteral("aЖb");
    QTest::newRow("beyond the first plane")
        << QByteArray("&#128512;") << QString::fromUcs4(U"\U0001F600", 1);
    QTest::newRow("the last character there is")
        << QByteArray("&#1114111;") << QString::fromUcs4(U"\U0010FFFF", 1);
    // No character has these numbers: what a writer of ours never makes is
    // text as it stands, not a replacement character that would be written
    // back as another number.
    QTest::newRow("past the last character")
        << QByteArray("&#1114112;") << QStringLiteral("&#1114112;");
    QTest::newRow("first half of a pair") << QByteArray("&#55296;") << QStringLiteral("&#55296;");
    QTest::newRow("last half of a pair") << QByteArray("&#57343;") << QStringLiteral("&#57343;");
}

void tst_CodePageKept::onlyCharactersAreReadFromReferences()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString read = CodePageKept::toUnicode(CodePage::windows1252(), bytes);
    QCOMPARE(read, text);
    // What is read is written back as it was.
    if (!text.contains(QLatin1String("&#")))
        QCOMPARE(CodePageKept::fromUnicode(CodePage::windows1252(), read), bytes);
}

VELMORA_TEST(tst_CodePageKept)
#include "tst_CodePageKept.moc"
