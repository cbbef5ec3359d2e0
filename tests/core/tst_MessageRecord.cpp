/*
 * Checks the wire format that BuildMessage writes and ParseMessage reads back, and how
 * ModSend::CutPieces splits long text. Data-driven slots pair a _data table with a slot that runs
 * one call per row and compares the result. The separator comes from kMessageSeparator, and the
 * expected wire strings are built from it.
 */
#include "core/MessageRecord.h"
#include "core/ModSend.h"

#include "support/TestRegistry.h"

#include <QtTest>

class tst_MessageRecord : public QObject
{
    Q_OBJECT
private slots:
    void buildEndsEveryFieldWithTheSeparator();
    void parse_data();
    void parse();
    void emptySeparatorBecomesTheRecordSeparator();
    void separatorInsideAFieldCannotShiftTheOthers();
    void pieces_data();
    void pieces();
};

namespace {
const QString S(kMessageSeparator);

// Fills every field except f6 and f8, so the build test shows that empty fields still get their
// separator.
MessageRecord sample()
{
    MessageRecord r;
    r.f0 = QStringLiteral("LGN");
    r.f1 = QStringLiteral("PC1");
    r.f2 = QStringLiteral("10.0.0.1");
    r.f3 = QStringLiteral("ALICE");
    r.f4 = QStringLiteral("Alice Ames");
    r.f5 = QStringLiteral("SALES");
    r.f7 = QStringLiteral("Female");
    return r;
}
} // namespace

void tst_MessageRecord::buildEndsEveryFieldWithTheSeparator()
{
    const QString wire = BuildMessage(sample());
    // The doubled S after SALES and at the end are the empty f6 and f8. Every field, including the
    // last, is followed by one separator.
    QCOMPARE(wire, QStringLiteral("LGN") + S + "PC1" + S + "10.0.0.1" + S + "ALICE" + S +
                       "Alice Ames" + S + "SALES" + S + S + "Female" + S + S);
    QCOMPARE(wire.count(S), 9);
    // Nine separators split into ten pieces: the nine fields plus a trailing empty piece.
    QCOMPARE(wire.split(S).size(), 10);
    QVERIFY(wire.split(S).last().isEmpty());
}

void tst_MessageRecord::parse_data()
{
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("rest");
    // Each row gives nine expected field values, one for each index that parse compares with
    // fields.at(i).
    const QStringList nine{"CHT", "a", "b", "c", "d", "e", "f", "g", "h"};
    QTest::newRow("well formed") << nine.join(S) + S << nine << "";
    // ParseMessage returns the piece after the ninth separator, here "tail", and whatever follows
    // it ("more") is not returned.
    QTest::newRow("more separators")
        << nine.join(S) + S + "tail" + S + "more" + S << nine << "tail";
    // Fields past the last separator come back empty rather than being left unset.
    QTest::newRow("fewer separators")
        << "QUT" + S + "PC9" + S << QStringList{"QUT", "PC9", "", "", "", "", "", "", ""} << "";
    QTest::newRow("no separator") << "garbage"
                                  << QStringList{"garbage", "", "", "", "", "", "", "", ""} << "";
}

void tst_MessageRecord::parse()
{
    QFETCH(QString, wire);
    QFETCH(QStringList, fields);
    QFETCH(QString, rest);
    MessageRecord r;
    // The separator is passed by reference, because ParseMessage can write into it, as the
    // empty-separator test shows.
    QString separator = S;
    QCOMPARE(ParseMessage(wire, r, separator), rest);
    for (int i = 0; i < kMessageFields; ++i)
        QCOMPARE(r.field(i), fields.at(i));
}

void tst_MessageRecord::emptySeparatorBecomesTheRecordSeparator()
{
    MessageRecord r;
    QString separator;
    // An empty separator is filled in with kMessageSeparator before splitting, so the record still
    // parses fully.
    ParseMessage(BuildMessage(sample()), r, separator);
    QCOMPARE(separator, S);
    QCOMPARE(r.f4, QStringLiteral("Alice Ames"));

    // Another protocol's separator splits its own way.
    MessageRecord other;
    QString caret = QStringLiteral("^");
    ParseMessage(QStringLiteral("File^name.txt^/tmp"), other, caret);
    QCOMPARE(other.f1, QStringLiteral("name.txt"));
}

void tst_MessageRecord::separatorInsideAFieldCannotShiftTheOthers()
{
    MessageRecord r = sample();
    r.f4 = QStringLiteral("Al") + S + QStringLiteral("ice");
    MessageRecord back;
    QString separator;
    ParseMessage(BuildMessage(r), back, separator);
    // A separator typed inside a field does not survive the round trip: "Al"+S+"ice" comes back as
    // "Alice", and f5 still holds SALES.
    QCOMPARE(back.f4, QStringLiteral("Alice"));
    QCOMPARE(back.f5, QStringLiteral("SALES"));
}

void tst_MessageRecord::pieces_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("sizes");
    // Empty text still yields one empty piece, not an empty list.
    QTest::newRow("empty") << 0 << QList<int>{0};
    QTest::newRow("one") << 1 << QList<int>{1};
    QTest::newRow("4000") << 4000 << QList<int>{4000};
    // Pieces are at most 4000 characters, so 4001 gives 4000 followed by 1.
    QTest::newRow("4001") << 4001 << QList<int>{4000, 1};
    QTest::newRow("8001") << 8001 << QList<int>{4000, 4000, 1};
}

void tst_MessageRecord::pieces()
{
    QFETCH(int, length);
    QFETCH(QList<int>, sizes);
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(QChar('a' + i % 26));
    const QStringList pieces = ModSend::CutPieces(text);
    QList<int> got;
    for (const QString &p : pieces)
        got.append(int(p.size()));
    QCOMPARE(got, sizes);
    QCOMPARE(pieces.join(QString()), text);
}

VELMORA_TEST(tst_MessageRecord)
#include "tst_MessageRecord.moc"
