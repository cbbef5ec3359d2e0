/*
 * Keeps one window's system-menu entries and turns them into a pop-up menu that acts on that
 * window. of finds the window's existing menu object by its object name among the window's direct
 * children, or makes one, so entries changed earlier are seen by later callers. Each menu action
 * runs runCommand, which maps the command to the matching window or QWindow call.
 */
#include "widgets/SystemMenu.h"

#include <QMenu>
#include <QWidget>
#include <QWindow>

namespace {

const char kObjectName[] = "velmoraSystemMenu";

void runCommand(QWidget *window, int command)
{
    // The low four bits are dropped, so 0xF012 runs Move; any command with no case is ignored.
    switch (command & 0xFFF0) {
    case SystemMenu::Restore:
        window->showNormal();
        break;
    case SystemMenu::Move:
        if (QWindow *handle = window->windowHandle())
            handle->startSystemMove();
        break;
    case SystemMenu::Size:
        // Sizing always starts from the bottom-right corner.
        if (QWindow *handle = window->windowHandle())
            handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        break;
    case SystemMenu::Minimize:
        window->showMinimized();
        break;
    case SystemMenu::Maximize:
        window->showMaximized();
        break;
    case SystemMenu::Close:
        window->close();
        break;
    default:
        break;
    }
}

} // namespace

SystemMenu::SystemMenu(QWidget *window)
    : QObject(window)
{
    // The object name is how of finds this object again.
    setObjectName(QLatin1String(kObjectName));
    // The entry with command 0 becomes the separator between Maximize and Close.
    items = {{Restore, 0, QStringLiteral("&Restore")},   {Move, 0, QStringLiteral("&Move")},
             {Size, 0, QStringLiteral("&Size")},         {Minimize, 0, QStringLiteral("Mi&nimize")},
             {Maximize, 0, QStringLiteral("Ma&ximize")}, {0, 0, QString()},
             {Close, 0, QStringLiteral("&Close")}};
}

SystemMenu *SystemMenu::of(QWidget *window)
{
    if (!window)
        return nullptr;
    auto *menu =
        window->findChild<SystemMenu *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
    // A new menu is parented to the window, so it lives as long as the window does.
    return menu ? menu : new SystemMenu(window);
}

int SystemMenu::positionOf(int command) const
{
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).command == command)
            return i;
    }
    return -1;
}

QMenu *SystemMenu::buildMenu(QWidget *window) const
{
    auto *menu = new QMenu(window);
    // Each built menu deletes itself once closed, so a new one is built for each showing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Item &item : items) {
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.caption);
        // Any non-zero state shows the entry greyed.
        action->setEnabled(item.state == 0);
        const int command = item.command;
        // Using the window as the connection's context ends the connection when the window is
        // destroyed.
        QObject::connect(action, &QAction::triggered, window,
                         [window, command] { runCommand(window, command); });
    }
    return menu;
}
