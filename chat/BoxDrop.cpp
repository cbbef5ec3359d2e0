/*
 * Decides how a conversation window's box answers drag-enter, drag-move and drop events; every
 * other event type is passed over with false.
 */
#include "chat/BoxDrop.h"

#include "platform/richtext/RichTextBox.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QUrl>

bool HandleBoxDrop(QEvent *event, RichTextBox &editBox,
                   const std::function<void(const QStringList &)> &sendFiles, bool act)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    const QMimeData *data = drop->mimeData();
    if (type != QEvent::Drop) {
        // A drag is marked acceptable only when it carries URLs or text, but the event is reported
        // as taken either way.
        if (data->hasUrls() || data->hasText())
            drop->acceptProposedAction();
        return true;
    }
    drop->acceptProposedAction();
    if (!act)
        return true;
    // URLs win over text; non-local URLs are left out, so sendFiles can receive an empty list.
    if (data->hasUrls()) {
        QStringList paths;
        for (const QUrl &url : data->urls()) {
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
        sendFiles(paths);
        return true;
    }
    const QString text = data->text();
    if (!text.isEmpty()) {
        QTextCursor end = editBox.textCursor();
        end.movePosition(QTextCursor::End);
        editBox.setTextCursor(end);
        editBox.setSelText(text);
    }
    return true;
}
