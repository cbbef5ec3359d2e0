#include "chat/ChatDialogs.h"
#include "platform/DesignFont.h"

#include "support/TestRegistry.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>

// The chat tool bar's font dialog: what OK hands back when the user changed
// nothing, or only one thing, whether or not this machine has the font.
class tst_FontDialog : public QObject
{
    Q_OBJECT
private slots:
    void okKeepsWhatWasNotChanged_data();
    void okKeepsWhatWasNotChanged();
    void keysCloseTheWholeDialog_data();
    void keysCloseTheWholeDialog();
    void tahomaOffersItsBoldStyle();
};

namespace {

// The page's list of styles: the list that offers "Regular".
QListView *styleList(QDialog &dialog)
{
    for (QListView *list : dialog.findChildren<QListView *>()) {
        const QAbstractItemModel *m = list->model();
        if (m && !m->match(m->index(0, 0), Qt::DisplayRole, QStringLiteral("Regular")).isEmpty())
            return list;
    }
    return nullptr;
}

qint64 ink(QWidget *w)
{
    const QImage image = w->grab().toImage();
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += 255 - qGray(image.pixel(x, y));
    }
    return sum;
}

} // namespace

void tst_FontDialog::okKeepsWhatWasNotChanged_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("changeSize");
    const QString installed = QFontDatabase::families().value(0);
    QTest::newRow("installed, no change") << installed << false;
    QTest::newRow("missing, no change") << "No Such Face 8d1" << false;
    QTest::newRow("missing, size changed") << "No Such Face 8d1" << true;
}

void tst_FontDialog::okKeepsWhatWasNotChanged()
{
    QFETCH(QString, family);
    QFETCH(bool, changeSize);
    ChatFont start;
    start.name = family;
    start.size = 10.5;
    start.bold = true;
    start.italic = true;
    start.underline = true;
    start.strikeThru = true;
    start.color = QColor(10, 20, 30);

    std::optional<ChatFont> chosen;
    std::unique_ptr<QDialog> dialog(
        ChatDialogs::fontDialog(start, nullptr, [&chosen](const ChatFont &f) { chosen = f; }));
    if (changeSize) {
        auto *fonts = dialog->findChild<QFontDialog *>();
        QVERIFY(fonts);
        QFont bigger = fonts->currentFont();
        bigger.setPointSize(14);
        fonts->setCurrentFont(bigger);
    }
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    buttons->button(QDialogButtonBox::Ok)->click();

    QVERIFY(chosen);
    QCOMPARE(chosen->name, family);
    QCOMPARE(chosen->size, changeSize ? 14.0 : 10.5);
    QVERIFY(chosen->bold);
    QVERIFY(chosen->italic);
    QVERIFY(chosen->underline);
    QVERIFY(chosen->strikeThru);
    QCOMPARE(chosen->color, QColor(10, 20, 30));
}

void tst_FontDialog::keysCloseTheWholeDialog_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
}

void tst_FontDialog::keysCloseTheWholeDialog()
{
    QFETCH(int, key);
    QFETCH(bool, accepted);
    int chosen = 0;
    std::unique_ptr<QDialog> dialog(
        ChatDialogs::fontDialog(ChatFont{}, nullptr, [&chosen](const ChatFont &) { ++chosen; }));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The key is pressed where the user is: in the page's list of families.
    auto *fonts = dialog->findChild<QFontDialog *>();
    QVERIFY(fonts);
    QListView *families = fonts->findChild<QListView *>();
    QVERIFY(families);
    families->setFocus();
    QTest::keyClick(families, Qt::Key(key));
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(chosen, accepted ? 1 : 0);
}

void tst_FontDialog::tahomaOffersItsBoldStyle()
{
    if (!DesignFont::Install())
        QSKIP("no Tahoma on this machine (fonts-wine)");
    ChatFont start;
    start.name = QStringLiteral("Tahoma");
    std::optional<ChatFont> chosen;
    std::unique_ptr<QDialog> dialog(
        ChatDialogs::fontDialog(start, nullptr, [&chosen](const ChatFont &f) { chosen = f; }));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QListView *styles = styleList(*dialog);
    QVERIFY(styles);
    const QModelIndexList bold =
        styles->model()->match(styles->model()->index(0, 0), Qt::DisplayRole, "Bold");
    QVERIFY2(!bold.isEmpty(), "Tahoma offers no bold style");
    QLineEdit *sample = nullptr;
    for (QLineEdit *line : dialog->findChildren<QLineEdit *>()) {
        if (line->text() == QLatin1String("AaBbYyZz"))
            sample = line;
    }
    QVERIFY(sample);
    const qint64 regular = ink(sample);
    QTest::mouseClick(styles->viewport(), Qt::LeftButton, {},
                      styles->visualRect(bold.first()).center());
    // The sample shows it bold, as bold text is drawn everywhere else.
    QTRY_VERIFY2(ink(sample) > regular * 11 / 10,
                 qPrintable(QStringLiteral("%1 vs %2").arg(ink(sample)).arg(regular)));
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QVERIFY(chosen);
    QCOMPARE(chosen->name, QStringLiteral("Tahoma"));
    QVERIFY(chosen->bold);
}

VELMORA_TEST(tst_FontDialog)
#include "tst_FontDialog.moc"
