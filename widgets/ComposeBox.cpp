/*
 * Typing-box helpers shared by conversation windows. They turn Shift+Enter into a typed line
 * break, make a box and its viewport accept drops with a filter seeing viewport events first, and
 * pop up a self-deleting preset menu just below a tool.
 */
#include "widgets/ComposeBox.h"

#include "core/AppContext.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

namespace ComposeBox {

bool NewLine(QKeyEvent *event, RichTextBox *box)
{
    // Only Shift, Control and Alt are kept, so keypad Enter with Shift still matches, while
    // Ctrl+Shift+Enter does not.
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (held != Qt::ShiftModifier ||
        (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
        return false;
    box->setSelText(QStringLiteral("\r\n"));
    return true;
}

void AcceptDrops(QAbstractScrollArea *box, QObject *filter)
{
    box->setAcceptDrops(true);
    box->viewport()->setAcceptDrops(true);
    box->viewport()->installEventFilter(filter);
}

QMenu *PopupPresets(AppContext &ctx, QWidget *window, QLabel *tool,
                    const std::function<void(const QString &, const QString &)> &pick)
{
    auto *menu = new QMenu(window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    UserOptForm(ctx).FillPresetMenu(*menu, pick);
    menu->popup(tool->mapToGlobal(QPoint(0, tool->height())));
    return menu;
}

} // namespace ComposeBox
