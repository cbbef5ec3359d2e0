/*
 * Checks that pictures read from RTF are limited by the pixels they decode to, both per read
 * through RtfLimits and per document through the document's picture budget. documentOf builds RTF
 * with a numbered text marker before each picture, and textOf builds the plain text that must
 * survive the read. PictureCensus counts the real pictures, the placeholders and the pixels in the
 * result.
 */
#include "support/PictureCensus.h"
#include "support/TestRegistry.h"

#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/RtfPictureBudget.h"
#include "platform/richtext/RtfReader.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

// Lets QList<QImage> serve as a column of test data.
Q_DECLARE_METATYPE(QList<QImage>)

// Pictures from peers and files are bounded by the pixels they decode to: per read
// and per document. A picture past a bound shows as a placeholder; the text goes on.
class RtfPictureBudgetTest : public QObject
{
    Q_OBJECT

private slots:
    void picturesOfOneReadAreBounded_data();
    void picturesOfOneReadAreBounded();
    void aBoxHoldsPicturesOnlyUpToItsBoundUntilCleared();
    void aPictureShownBeforeAClearIsChargedAgain_data();
    void aPictureShownBeforeAClearIsChargedAgain();
};

namespace {

// Each picture follows a marker t0, t1 and so on, and the text ends with end, so a dropped or
// misplaced picture shows in the plain text.
QByteArray documentOf(const QList<QImage> &pictures)
{
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < pictures.size(); ++i)
        rtf += "t" + QByteArray::number(i) + PictureCensus::pict(pictures.at(i));
    return rtf + "end}";
}

QString textOf(int pictures)
{
    QString text;
    for (int i = 0; i < pictures; ++i)
        text += QLatin1Char('t') + QString::number(i);
    return text + QStringLiteral("end");
}

} // namespace

void RtfPictureBudgetTest::picturesOfOneReadAreBounded_data()
{
    QTest::addColumn<QList<QImage>>("pictures");
    QTest::addColumn<qint64>("perRead");
    QTest::addColumn<int>("real");

    QList<QImage> different;
    QList<QImage> same;
    QList<QImage> tiny;
    for (int i = 0; i < 8; ++i) {
        different << PictureCensus::square(64, i);
        same << PictureCensus::square(64, 0);
        tiny << PictureCensus::square(2, i);
    }
    // Eight different 64-pixel squares against room for three: three read as pictures and five as
    // placeholders.
    QTest::newRow("different pictures past the bound") << different << qint64(3 * 64 * 64) << 3;
    // Eight copies of one square against room for one: the repeats cost nothing more, so all eight
    // are real.
    QTest::newRow("one picture many times costs once") << same << qint64(64 * 64) << 8;
    // Eight 2-pixel squares against three times 32 by 32: the row expects each tiny picture to be
    // charged at least 32 by 32, so only three fit.
    QTest::newRow("tiny pictures count a minimum each") << tiny << qint64(3 * 32 * 32) << 3;
    QTest::newRow("all within the bound") << different << qint64(8 * 64 * 64) << 8;
}

void RtfPictureBudgetTest::picturesOfOneReadAreBounded()
{
    QFETCH(QList<QImage>, pictures);
    QFETCH(qint64, perRead);
    QFETCH(int, real);
    RtfLimits limits;
    limits.maxPicturePixelsPerRead = perRead;
    QTextDocument doc;
    RtfReader::read(doc, documentOf(pictures), limits);

    const PictureCensus census(doc);
    QCOMPARE(census.real, real);
    QCOMPARE(census.placeholders, int(pictures.size()) - real);
    // The pixels of the pictures kept never pass the per-read bound.
    QVERIFY(census.pixels <= perRead);
    // Removing the object replacement characters leaves exactly the markers, so every picture past
    // the bound kept its place and the text after it.
    QCOMPARE(doc.toPlainText().remove(QChar::ObjectReplacementCharacter),
             textOf(int(pictures.size())));
}

void RtfPictureBudgetTest::aBoxHoldsPicturesOnlyUpToItsBoundUntilCleared()
{
    // A peer's bomb: message after message of large, different pictures.
    constexpr int side = 1024;
    // Each picture is 1024 by 1024 pixels. n keeps counting across messages, so no picture repeats
    // and none is cheaper as a repeat.
    constexpr qint64 each = qint64(side) * side;
    RichTextBox box;
    int n = 0;
    auto bomb = [&] {
        QList<QImage> pictures;
        for (int i = 0; i < 6; ++i)
            pictures << PictureCensus::square(side, n++);
        return documentOf(pictures);
    };
    const qint64 bound = RichTextDocument::DefaultPicturePixels;
    const qint64 perRead = RtfLimits().maxPicturePixelsPerRead;
    for (int message = 1; message <= 6; ++message) {
        box.setSelRTF(QString::fromLatin1(bomb()));
        const PictureCensus census(*box.document());
        // After message m the real count is m times what one read admits, until the document's
        // bound stops growth at bound/each. The rest are placeholders, 6m in all.
        QCOMPARE(census.real, int(qMin(message * (perRead / each), bound / each)));
        QCOMPARE(census.real + census.placeholders, message * 6);
        QVERIFY(census.pixels <= bound);
    }

    // A cleared box has room again.
    box.clear();
    box.setSelRTF(QString::fromLatin1(bomb()));
    // Once cleared, one read admits its full share again; setTextRTF, which replaces the content,
    // gives the same count.
    QCOMPARE(PictureCensus(*box.document()).real, int(perRead / each));
    box.setTextRTF(QString::fromLatin1(bomb()));
    QCOMPARE(PictureCensus(*box.document()).real, int(perRead / each));
}

void RtfPictureBudgetTest::aPictureShownBeforeAClearIsChargedAgain_data()
{
    QTest::addColumn<qint64>("perRead");
    QTest::addColumn<int>("real");
    // With the default per-read room both copies show. With room for only 100 pixels neither does,
    // since the picture has 256.
    QTest::newRow("room for it") << RtfLimits().maxPicturePixelsPerRead << 2;
    QTest::newRow("no room in the read") << qint64(100) << 0;
}

void RtfPictureBudgetTest::aPictureShownBeforeAClearIsChargedAgain()
{
    // The emoticons of one message come again in the next, after the box was
    // cleared: they show the same and cost the same as the first time.
    QFETCH(qint64, perRead);
    QFETCH(int, real);
    const QImage picture = PictureCensus::square(16, 7);
    const QByteArray rtf = documentOf({picture, picture});
    RichTextDocument doc;
    RtfLimits limits;
    // The reads charge the document's own budget, so the document's clear has to give that budget
    // back.
    limits.documentPictures = &doc.pictureBudget();
    auto read = [&](const RtfLimits &l) {
        QTextCursor cursor(&doc);
        RtfReader::insert(cursor, rtf, l);
    };
    read(limits);
    QCOMPARE(PictureCensus(doc).real, 2);
    doc.clear();
    // Clearing must return everything the first read charged.
    QCOMPARE(doc.pictureBudget().used(), 0);

    limits.maxPicturePixelsPerRead = perRead;
    read(limits);
    const PictureCensus census(doc);
    QCOMPARE(census.real, real);
    QCOMPARE(census.placeholders, 2 - real);
    // The two copies of one picture are charged once, at RtfPictureBudget::charge of its 256
    // pixels; with no room, nothing is charged.
    QCOMPARE(doc.pictureBudget().used(), real ? RtfPictureBudget::charge(16 * 16) : 0);
    if (real) {
        // The very pixels of the picture, not a placeholder or an empty image.
        QTextCursor at(&doc);
        at.setPosition(3); // after "t0" and the picture
        // QTextCursor::charFormat gives the format of the character before the cursor, here the
        // picture, whose image is then looked up in the document.
        const QImage shown = RichTextPicture::image(doc, at.charFormat().toImageFormat());
        // Both images are converted to ARGB32 so that only the pixels are compared, not the stored
        // format.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
                 picture.convertToFormat(QImage::Format_ARGB32));
    }
}

VELMORA_TEST(RtfPictureBudgetTest)
#include "tst_RtfPictureBudget.moc"
