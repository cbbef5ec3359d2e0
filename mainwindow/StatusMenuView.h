#pragma once

#include <QObject>

class AppContext;
class QMenu;

// The status menu as the main window pops it up: the core's status entries,
// the chosen one checked. A pick goes to the core, which shows and announces it.
class StatusMenuView : public QObject
{
    Q_OBJECT
public:
    explicit StatusMenuView(AppContext &ctx, QObject *parent = nullptr);
    ~StatusMenuView() override;

    // Refills the menu from the core's entries; the menu is ready to pop up.
    QMenu &Refresh();
    QMenu &menu() { return *mnuStatus; }

private:
    AppContext &mCtx;
    QMenu *mnuStatus;
};
