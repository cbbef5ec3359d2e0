#include "platform/DesignFont.h"
#include "widgets/SkinArt.h"

#include "support/InkMeasure.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QtTest>

// Bold and italic text in the design font are drawn bold and slanted, in
// Tahoma, also once its font lists offer those styles: the headers of
// messages, the default items of menus and the Bold and Italic tools depend
// on it.
class tst_DesignFont : public QObject
{
    Q_OBJECT
private slots:
    void stylesAreDrawnInTahoma_data();
    void stylesAreDrawnInTahoma();
    void textLiesWhereDrawTextPutsIt_data();
    void textLiesWhereDrawTextPutsIt();
};

namespace {

const QString kRun = QStringLiteral("Alice says Logged Off");

// The run drawn black on white, large enough for its lean to show plainly.
QImage drawn(QFont font)
{
    font.setPixelSize(28);
    QImage image(520, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(4, 36, kRun);
    p.end();
    return image;
}

} // namespace

void tst_DesignFont::stylesAreDrawnInTahoma_data()
{
    QTest::addColumn<bool>("offered"); // after the font lists offer the styles
    QTest::newRow("as installed") << false;
    QTest::newRow("with the styles offered") << true;
}

void tst_DesignFont::stylesAreDrawnInTahoma()
{
    QFETCH(bool, offered);
    if (!DesignFont::Install())
        QSKIP("fonts-wine is not installed: no Tahoma");
    if (offered) {
        DesignFont::OfferStyles();
        QCOMPARE(QFontDatabase::styles(QStringLiteral("Tahoma")),
                 (QStringList{"Regular", "Bold", "Italic", "Bold Italic"}));
    }
    const QFont regular = QApplication::font();
    const QImage plain = drawn(regular);
    for (const bool bold : {false, true}) {
        QFont font = regular;
        font.setBold(bold);
        // A slant is judged against the upright letters of the same weight.
        const QImage upright = drawn(font);
        for (const bool italic : {false, true}) {
            font.setItalic(italic);
            QCOMPARE(QFontInfo(font).family(), QStringLiteral("Tahoma"));
            const QImage image = drawn(font);
            const QString what = QStringLiteral("bold %1, italic %2: ink %3 (regular %4), "
                                                "lean %5 px (upright %6)")
                                     .arg(bold)
                                     .arg(italic)
                                     .arg(InkMeasure::Ink(image))
                                     .arg(InkMeasure::Ink(plain))
                                     .arg(InkMeasure::Lean(image))
                                     .arg(InkMeasure::Lean(upright));
            // As heavy as the same run in regular, only wider, is another
            // face's regular letters: bold must put clearly more ink on the
            // paper. Slanted letters lean by some pixels over their height.
            QVERIFY2((InkMeasure::Ink(image) * 10 > InkMeasure::Ink(plain) * 12) == bold,
                     qPrintable(what));
            QVERIFY2((InkMeasure::Lean(image) > InkMeasure::Lean(upright) + 2) == italic,
                     qPrintable(what));
        }
    }
}

void tst_DesignFont::textLiesWhereDrawTextPutsIt_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<int>("flags");
    const QRectF tab(0, 0, 73, 17);
    QTest::newRow("help mark") << "?" << 12 << true << QRectF(3.5, 4.25, 16, 16)
                               << int(Qt::AlignCenter);
    QTest::newRow("tab") << "Users" << 10 << false << tab << int(Qt::AlignCenter);
    QTest::newRow("clicked tab") << "Reminders" << 10 << true << tab << int(Qt::AlignCenter);
    QTest::newRow("title") << "Velmora" << 11 << true << QRectF(8, 0, 120, 22)
                           << int(Qt::AlignVCenter | Qt::AlignLeft);
    QTest::newRow("spaces after") << "Notes  " << 13 << false << tab << int(Qt::AlignCenter);
    QTest::newRow("reminder letter")
        << "R" << 10 << true << QRectF(0, 0, 16, 16) << int(Qt::AlignCenter);
    QTest::newRow("bottom right") << "Online" << 14 << true << QRectF(2, 3, 90, 30)
                                  << int(Qt::AlignRight | Qt::AlignBottom);
}

// The words drawn into pictures come from Tahoma scaled; each lies to the
// pixel where drawing it in the font of its own size puts it.
void tst_DesignFont::textLiesWhereDrawTextPutsIt()
{
    QFETCH(QString, line);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(QRectF, rect);
    QFETCH(int, flags);
    DesignFont::Install();
    const QSize size(130, 40);
    // Drawn as the program's pictures are.
    const QImage scaled = SkinArt::draw(size, [&](QPainter &p, const QSize &) {
                              DesignFont::DrawText(p, rect, flags, line, pixels, bold);
                          }).toImage();
    const QImage expected = SkinArt::draw(size, [&](QPainter &p, const QSize &) {
                                QFont font(QStringLiteral("Tahoma"));
                                font.setPixelSize(pixels);
                                font.setBold(bold);
                                p.setFont(font);
                                p.drawText(rect, flags, line);
                            }).toImage();
    int inked = 0;
    int differ = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            inked += qAlpha(expected.pixel(x, y)) != 0;
            differ += scaled.pixel(x, y) != expected.pixel(x, y);
        }
    }
    QVERIFY(inked > 10);
    QCOMPARE(differ, 0);
}

VELMORA_TEST(tst_DesignFont)
#include "tst_DesignFont.moc"
