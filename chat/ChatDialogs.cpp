#include "chat/ChatDialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void showColour(QPushButton *button, const QColor &colour)
{
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    button->setIcon(QIcon(swatch));
}

} // namespace

std::optional<ChatFont> ChatDialogs::chooseFont(const ChatFont &current, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Font"));
    // The font page of the standard dialog, with the colour the messages take.
    auto *fonts = new QFontDialog(&dialog);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    QFont start(current.name);
    start.setPointSizeF(current.size);
    start.setBold(current.bold);
    start.setItalic(current.italic);
    start.setUnderline(current.underline);
    start.setStrikeOut(current.strikeThru);
    fonts->setCurrentFont(start);
    QColor colour = current.color;
    auto *colourButton = new QPushButton(QStringLiteral("C&olor..."), &dialog);
    showColour(colourButton, colour);
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        const QColor picked = QColorDialog::getColor(colour, &dialog);
        if (picked.isValid())
            colour = picked;
        showColour(colourButton, colour);
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addWidget(colourButton, 0, Qt::AlignLeft);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont chosen = fonts->currentFont();
    ChatFont f;
    f.name = chosen.family();
    f.size = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : current.size;
    f.bold = chosen.bold();
    f.italic = chosen.italic();
    f.underline = chosen.underline();
    f.strikeThru = chosen.strikeOut();
    f.color = colour;
    return f;
}

QStringList ChatDialogs::chooseFiles(QWidget *parent)
{
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Select file(s) to send"),
                                         QString(), QStringLiteral("All files(*.*) (*)"));
}
