#pragma once

#include <functional>

class AppContext;
class QAbstractScrollArea;
class QKeyEvent;
class QLabel;
class QMenu;
class QObject;
class QString;
class QWidget;
class RichTextBox;

// What the conversation windows' typing boxes and their tools share.
namespace ComposeBox {

// Shift+Enter in the typing box writes a line break there; true when it did.
bool NewLine(QKeyEvent *event, RichTextBox *box);

// The box takes drops; its viewport's events go to filter first.
void AcceptDrops(QAbstractScrollArea *box, QObject *filter);

// The preset menu, popped up below tool; it deletes itself once closed.
// pick gets the key and the message of the preset chosen.
QMenu *PopupPresets(AppContext &ctx, QWidget *window, QLabel *tool,
                    const std::function<void(const QString &, const QString &)> &pick);

} // namespace ComposeBox
