#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QMenu;
class QWidget;

// The system menu of one window: restore, move, size, minimise, maximise, a
// separator and close. It lives with the window (as its child), so every
// window-frame object that is later pointed at the window finds the same menu
// with the changes made to it before.
class SystemMenu : public QObject
{
    Q_OBJECT
public:
    enum Command : int {
        Size = 0xF000,
        Move = 0xF010,
        Minimize = 0xF020,
        Maximize = 0xF030,
        Close = 0xF060,
        Restore = 0xF120
    };
    struct Item
    {
        int command = 0; // 0 for the separator
        int state = 0;   // 0 enabled, 1 greyed
        QString caption;
    };

    // The window's menu, made with the standard items on first use.
    static SystemMenu *of(QWidget *window);

    QList<Item> items;

    // The first position whose command is the number given, or -1.
    int positionOf(int command) const;
    // A pop-up menu of the items that acts on the window.
    QMenu *buildMenu(QWidget *window) const;

private:
    explicit SystemMenu(QWidget *window);
};
