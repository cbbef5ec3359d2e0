#include "chat/ChatDialogs.h"

#include "platform/DesignFont.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void showColour(QPushButton *button, const QColor &colour)
{
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    button->setIcon(QIcon(swatch));
}

// The font page is a dialog of its own: left to itself it would take Esc and
// Enter, hide, and leave an empty window behind. Both go to the window around it.
class FontPageKeys : public QObject
{
public:
    FontPageKeys(QDialog *outer, QObject *page)
        : QObject(page)
        , mOuter(outer)
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Cancel)) {
            mOuter->reject();
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
            mOuter->accept();
            return true;
        }
        return false;
    }

private:
    QDialog *mOuter;
};

// The page's sample line, the one box inside its "Sample" group.
QLineEdit *sampleLine(QFontDialog *page)
{
    for (QGroupBox *group : page->findChildren<QGroupBox *>()) {
        if (auto *line = group->findChild<QLineEdit *>())
            return line;
    }
    return nullptr;
}

} // namespace

QDialog *ChatDialogs::fontDialog(const ChatFont &current, QWidget *parent,
                                 std::function<void(const ChatFont &)> chosen)
{
    auto *dialog = new QDialog(parent);
    dialog->setWindowTitle(QStringLiteral("Font"));
    // The font page of the standard dialog, with the colour the messages take.
    DesignFont::OfferStyles();
    auto *fonts = new QFontDialog(dialog);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    new FontPageKeys(dialog, fonts);
    // Its lists take Enter for themselves and end the page: the window ends too.
    QObject::connect(fonts, &QDialog::accepted, dialog, &QDialog::accept);
    QObject::connect(fonts, &QDialog::rejected, dialog, &QDialog::reject);
    // A style that is bold but lighter than bold (Tahoma's, see DesignFont)
    // would show a regular sample: the sample, which is the font chosen,
    // takes the weight every bold text is drawn in.
    if (QLineEdit *sample = sampleLine(fonts)) {
        QObject::connect(fonts, &QFontDialog::currentFontChanged, sample,
                         [sample](const QFont &font) {
                             if (!font.bold() || font.weight() >= QFont::Bold)
                                 return;
                             QFont drawn = font;
                             drawn.setWeight(QFont::Bold);
                             sample->setFont(drawn);
                         });
    }
    QFont start(current.name);
    start.setPointSizeF(current.size);
    start.setBold(current.bold);
    start.setItalic(current.italic);
    start.setUnderline(current.underline);
    start.setStrikeOut(current.strikeThru);
    fonts->setCurrentFont(start);
    // The dialog only shows what this machine has: a family it lacks falls
    // back to another, and a style it does not list to "Normal". What it
    // shows now is the starting point; an attribute the user leaves as shown
    // keeps its value in current, so OK without a change changes nothing.
    const QFont shown = fonts->currentFont();
    auto *colourButton = new QPushButton(QStringLiteral("C&olor..."), dialog);
    colourButton->setProperty("colour", current.color);
    showColour(colourButton, current.color);
    QObject::connect(colourButton, &QPushButton::clicked, dialog, [dialog, colourButton] {
        auto *picker = new QColorDialog(colourButton->property("colour").value<QColor>(), dialog);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(picker, &QColorDialog::colorSelected, colourButton,
                         [colourButton](const QColor &picked) {
                             colourButton->setProperty("colour", picked);
                             showColour(colourButton, picked);
                         });
        picker->open();
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(fonts);
    layout->addWidget(colourButton, 0, Qt::AlignLeft);
    layout->addWidget(buttons);
    QObject::connect(dialog, &QDialog::accepted, dialog, [=] {
        const QFont font = fonts->currentFont();
        ChatFont f = current;
        if (font.family() != shown.family())
            f.name = font.family();
        if (font.pointSizeF() > 0 && font.pointSizeF() != shown.pointSizeF())
            f.size = font.pointSizeF();
        if (font.bold() != shown.bold())
            f.bold = font.bold();
        if (font.italic() != shown.italic())
            f.italic = font.italic();
        if (font.underline() != shown.underline())
            f.underline = font.underline();
        if (font.strikeOut() != shown.strikeOut())
            f.strikeThru = font.strikeOut();
        f.color = colourButton->property("colour").value<QColor>();
        if (chosen)
            chosen(f);
    });
    return dialog;
}

std::optional<ChatFont> ChatDialogs::chooseFont(const ChatFont &current, QWidget *parent)
{
    std::optional<ChatFont> result;
    QDialog *dialog = fontDialog(current, parent, [&result](const ChatFont &f) { result = f; });
    dialog->exec();
    delete dialog;
    return result;
}

QStringList ChatDialogs::chooseFiles(QWidget *parent)
{
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Select file(s) to send"),
                                         QString(), QStringLiteral("All files(*.*) (*)"));
}
