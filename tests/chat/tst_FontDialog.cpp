/*
 * Drives the chat tool bar's font dialog built by ChatDialogs::fontDialog. That dialog takes a
 * starting ChatFont and a callback that receives the chosen font on accept. Helpers find the
 * embedded QFontDialog's style list and sample line by their content, and tahomaDialog opens a
 * shown dialog with a chosen bold and italic start. The tests cover four things. OK hands back
 * every field unchanged, or only the changed size, even for an uninstalled family. Esc and Enter
 * in the family list close the outer dialog. Picking a style visibly changes the sample's ink and
 * slant as InkMeasure measures them. The dialog opens on the box's own style.
 */
#include "chat/ChatDialogs.h"
#include "platform/DesignFont.h"

#include "support/InkMeasure.h"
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
    void tahomaOffersItsStyles_data();
    void tahomaOffersItsStyles();
    void opensOnTheBoxStyle_data();
    void opensOnTheBoxStyle();
};

namespace {

// The page's list of styles: the list that offers "Regular".
QListView *styleList(QDialog &dialog)
{
    // Several list views sit in the page, so the style list is told apart by content: the first
    // one whose model has a "Regular" row, searched from row 0. Returns null when none has it.
    for (QListView *list : dialog.findChildren<QListView *>()) {
        const QAbstractItemModel *m = list->model();
        if (m && !m->match(m->index(0, 0), Qt::DisplayRole, QStringLiteral("Regular")).isEmpty())
            return list;
    }
    return nullptr;
}

// The page's sample line, which shows the font chosen.
QLineEdit *sampleLine(QDialog &dialog)
{
    for (QLineEdit *line : dialog.findChildren<QLineEdit *>()) {
        // The sample line is found by the text it starts with; once the user types into it this
        // lookup fails and returns null.
        if (line->text() == QLatin1String("AaBbYyZz"))
            return line;
    }
    return nullptr;
}

// The font dialog for a Tahoma box of the given style, shown.
std::unique_ptr<QDialog> tahomaDialog(bool bold, bool italic, std::optional<ChatFont> &chosen)
{
    ChatFont start;
    start.name = QStringLiteral("Tahoma");
    start.size = 14;
    start.bold = bold;
    start.italic = italic;
    std::unique_ptr<QDialog> dialog(
        ChatDialogs::fontDialog(start, nullptr, [&chosen](const ChatFont &f) { chosen = f; }));
    dialog->show();
    // An empty pointer means the window was never exposed; callers check it with QVERIFY.
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        return {};
    return dialog;
}

} // namespace

void tst_FontDialog::okKeepsWhatWasNotChanged_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("changeSize");
    // The first installed family, or an empty string if the database lists none.
    const QString installed = QFontDatabase::families().value(0);
    QTest::newRow("installed, no change") << installed << false;
    // A family that is not installed: the dialog must still hand back this exact name rather than
    // whatever font it shows in its place.
    QTest::newRow("missing, no change") << "No Such Face 8d1" << false;
    QTest::newRow("missing, size changed") << "No Such Face 8d1" << true;
}

void tst_FontDialog::okKeepsWhatWasNotChanged()
{
    QFETCH(QString, family);
    QFETCH(bool, changeSize);
    ChatFont start;
    start.name = family;
    // A fractional size checks that an untouched size comes back without rounding.
    start.size = 10.5;
    start.bold = true;
    start.italic = true;
    start.underline = true;
    start.strikeThru = true;
    start.color = QColor(10, 20, 30);

    std::optional<ChatFont> chosen;
    std::unique_ptr<QDialog> dialog(
        ChatDialogs::fontDialog(start, nullptr, [&chosen](const ChatFont &f) { chosen = f; }));
    // Only the size changes, through the embedded QFontDialog's current font; every other field
    // must still come back as it started.
    if (changeSize) {
        auto *fonts = dialog->findChild<QFontDialog *>();
        QVERIFY(fonts);
        QFont bigger = fonts->currentFont();
        bigger.setPointSize(14);
        fonts->setCurrentFont(bigger);
    }
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    // The callback runs during the click, so chosen can be checked right after it without waiting.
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
    // Esc must reject without calling back; Enter must accept and call back exactly once.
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
    // The key goes to the focused family list inside the page. The test requires the outer dialog
    // to close, not only the embedded page.
    QTest::keyClick(families, Qt::Key(key));
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(chosen, accepted ? 1 : 0);
}

void tst_FontDialog::tahomaOffersItsStyles_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("Bold") << "Bold" << true << false;
    QTest::newRow("Italic") << "Italic" << false << true;
    QTest::newRow("Bold Italic") << "Bold Italic" << true << true;
}

void tst_FontDialog::tahomaOffersItsStyles()
{
    QFETCH(QString, style);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    // Without the design font installed there are no real styles to pick, so the test is skipped.
    if (!DesignFont::Install())
        QSKIP("no Tahoma on this machine (fonts-wine)");
    std::optional<ChatFont> chosen;
    const std::unique_ptr<QDialog> dialog = tahomaDialog(false, false, chosen);
    QVERIFY(dialog);
    QListView *styles = styleList(*dialog);
    QVERIFY(styles);
    const auto offered = [styles](const QString &name) {
        // An exact, case-sensitive search that stops at the first row with the name.
        return styles->model()->match(styles->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                      Qt::MatchFixedString | Qt::MatchCaseSensitive);
    };
    QVERIFY2(!offered(style).isEmpty(),
             qPrintable(QStringLiteral("Tahoma offers no %1 style").arg(style)));
    const auto pick = [styles, &offered](const QString &name) {
        // Clicks the centre of the style's row in the viewport, as a user would.
        QTest::mouseClick(styles->viewport(), Qt::LeftButton, {},
                          styles->visualRect(offered(name).first()).center());
    };
    QLineEdit *sample = sampleLine(*dialog);
    QVERIFY(sample);
    // The letters, without the box's frame.
    const auto letters = [sample] {
        // Shrinks the contents rectangle by 2 pixels on each side, so the box's frame is not
        // counted as ink.
        return sample->grab(sample->contentsRect().adjusted(2, 2, -2, -2)).toImage();
    };
    const QImage regular = letters();
    // A slant is judged against the upright letters of the same weight: a
    // heavier face leans otherwise.
    QImage upright = regular;
    // For Bold Italic, Bold is picked first and the test waits until its ink exceeds Regular's by
    // more than 10 percent. The lean is then measured against those upright bold letters.
    if (bold && italic) {
        pick(QStringLiteral("Bold"));
        QTRY_VERIFY(InkMeasure::Ink(letters()) > InkMeasure::Ink(regular) * 11 / 10);
        upright = letters();
    }
    pick(style);
    // The sample shows it as such text is drawn everywhere else: heavier,
    // slanted, or both.
    const auto shown = [&] {
        // Bold means more than 10 percent more ink than Regular: with a regular ink of 1000, more
        // than 1100 is needed. Italic means a lean more than 1 pixel beyond the upright letters.
        // Each must match the expected flag, so an unasked slant fails too.
        const QImage now = letters();
        return (InkMeasure::Ink(now) > InkMeasure::Ink(regular) * 11 / 10) == bold &&
               (InkMeasure::Lean(now) > InkMeasure::Lean(upright) + 1) == italic;
    };
    // On failure the message reports both measures against their baselines.
    QTRY_VERIFY2(shown(), qPrintable(QStringLiteral("ink %1 vs %2, lean %3 vs %4 px")
                                         .arg(InkMeasure::Ink(letters()))
                                         .arg(InkMeasure::Ink(regular))
                                         .arg(InkMeasure::Lean(letters()))
                                         .arg(InkMeasure::Lean(upright))));
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QVERIFY(chosen);
    QCOMPARE(chosen->name, QStringLiteral("Tahoma"));
    QCOMPARE(chosen->bold, bold);
    QCOMPARE(chosen->italic, italic);
}

void tst_FontDialog::opensOnTheBoxStyle_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("style");
    QTest::newRow("regular box") << false << false << "Regular";
    QTest::newRow("bold box") << true << false << "Bold";
    QTest::newRow("italic box") << false << true << "Italic";
    QTest::newRow("bold italic box") << true << true << "Bold Italic";
}

void tst_FontDialog::opensOnTheBoxStyle()
{
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, style);
    if (!DesignFont::Install())
        QSKIP("no Tahoma on this machine (fonts-wine)");
    std::optional<ChatFont> chosen;
    const std::unique_ptr<QDialog> dialog = tahomaDialog(bold, italic, chosen);
    QVERIFY(dialog);
    QListView *styles = styleList(*dialog);
    QVERIFY(styles);
    // On opening, the style list's current row must already name the box's style, before the user
    // touches anything.
    QCOMPARE(styles->currentIndex().data().toString(), style);
    // OK at once keeps the box's style.
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QVERIFY(chosen);
    QCOMPARE(chosen->bold, bold);
    QCOMPARE(chosen->italic, italic);
}

VELMORA_TEST(tst_FontDialog)
#include "tst_FontDialog.moc"
