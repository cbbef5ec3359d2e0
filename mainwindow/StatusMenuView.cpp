/*
 * Rebuilds a Qt status menu from the core's StatusMenu model each time it is asked, and sends a
 * pick back to the model by its 1-based index.
 */
#include "mainwindow/StatusMenuView.h"

#include "core/AppContext.h"
#include "core/StatusMenu.h"

#include <QMenu>

StatusMenuView::StatusMenuView(AppContext &ctx, QObject *parent)
    : QObject(parent)
    , mCtx(ctx)
    , mnuStatus(new QMenu(QStringLiteral("Status")))
{}

StatusMenuView::~StatusMenuView()
{
    // The menu was made without a parent, so it is deleted here.
    delete mnuStatus;
}

QMenu &StatusMenuView::Refresh()
{
    // The previous actions are removed first, so repeated refreshes never pile up items.
    mnuStatus->clear();
    const StatusMenu *model = mCtx.mnuStatus.get();
    if (!model)
        return *mnuStatus;
    // Entries are numbered from 1 to count inclusive.
    for (int i = 1; i <= model->count(); ++i) {
        const StatusMenu::Entry &entry = model->entry(i);
        if (entry.Caption == QLatin1String("-")) {
            mnuStatus->addSeparator();
            continue;
        }
        // A status text of the user's own may hold "&": it is shown, not an access key.
        QString caption = entry.Caption;
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction *action = mnuStatus->addAction(caption);
        action->setCheckable(true);
        action->setChecked(entry.Checked);
        // The index is captured by value, and the model is checked again at the click because it
        // may be gone by then.
        connect(action, &QAction::triggered, this, [this, i] {
            if (mCtx.mnuStatus)
                mCtx.mnuStatus->SelectStatusEntry(i);
        });
    }
    return *mnuStatus;
}
