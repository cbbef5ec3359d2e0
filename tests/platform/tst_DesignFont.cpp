#include "platform/DesignFont.h"

#include "support/TestRegistry.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QtTest>

// Bold text in the design font is drawn bold, in Tahoma: the headers of
// messages, the default items of menus and the Bold tool depend on it.
class tst_DesignFont : public QObject
{
    Q_OBJECT
private slots:
    void boldIsDrawnBoldInTahoma();
};

namespace {

const QString kRun = QStringLiteral("Alice says Logged Off");

// The ink of the run drawn black on white, in grey levels summed.
qint64 ink(const QFont &font)
{
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(4, 28, kRun);
    p.end();
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += 255 - qGray(image.pixel(x, y));
    return sum;
}

} // namespace

void tst_DesignFont::boldIsDrawnBoldInTahoma()
{
    if (!DesignFont::Install())
        QSKIP("fonts-wine is not installed: no Tahoma");
    const QFont regular = QApplication::font();
    QFont bold = regular;
    bold.setBold(true);
    QCOMPARE(QFontInfo(bold).family(), QStringLiteral("Tahoma"));
    // As heavy as the same run in regular, only wider, is another face's
    // regular letters: bold must put clearly more ink on the paper.
    const qint64 regularInk = ink(regular);
    const qint64 boldInk = ink(bold);
    QVERIFY2(boldInk * 10 > regularInk * 12,
             qPrintable(QStringLiteral("bold %1, regular %2").arg(boldInk).arg(regularInk)));
}

VELMORA_TEST(tst_DesignFont)
#include "tst_DesignFont.moc"
