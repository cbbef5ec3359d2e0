/*
 * Opens font, file and colour dialogs without blocking and hands the choice to a callback when the
 * dialog finishes, deleting the dialog afterwards.
 */
#include "groupchat/GroupDialogs.h"

#include "chat/ChatDialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>

#include <memory>

void GroupDialogs::openFont(const ChatFont &current, QWidget *parent,
                            std::function<void(std::optional<ChatFont>)> answer)
{
    // Shared so it outlives this call; it stays empty if the font dialog never reports a choice,
    // which the answer reads as cancel.
    auto result = std::make_shared<std::optional<ChatFont>>();
    QDialog *dialog =
        ChatDialogs::fontDialog(current, parent, [result](const ChatFont &f) { *result = f; });
    // With the dialog as context object, the connection ends with it; deleteLater avoids
    // destroying the dialog inside its own signal.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, result, answer] {
        dialog->deleteLater();
        answer(*result);
    });
    dialog->open();
}

void GroupDialogs::openFiles(QWidget *parent, std::function<void(QStringList)> answer)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("Select file(s) to send"), QString(),
                                   QStringLiteral("All files(*.*) (*)"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
        dialog->deleteLater();
        // Cancelling yields an empty list.
        answer(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    dialog->open();
}

void GroupDialogs::openColor(const QColor &current, QWidget *parent,
                             std::function<void(std::optional<QColor>)> answer)
{
    auto *dialog = new QColorDialog(current, parent);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
        dialog->deleteLater();
        // Cancelling yields nullopt rather than the starting colour.
        answer(result == QDialog::Accepted ? std::optional<QColor>(dialog->selectedColor())
                                           : std::nullopt);
    });
    dialog->open();
}
