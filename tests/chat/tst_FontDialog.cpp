#include "chat/ChatDialogs.h"

#include "support/TestRegistry.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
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
};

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

VELMORA_TEST(tst_FontDialog)
#include "tst_FontDialog.moc"
