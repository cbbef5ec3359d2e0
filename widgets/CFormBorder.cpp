/*
 * Exposes a window's border settings as properties kept in its Qt window flags, its dynamic
 * properties and its SystemMenu item list. setClient picks the window: a top-level widget, or a
 * main window whose central widget is an MDI area; until one is set every getter returns false or
 * 0 and every setter does nothing. Flag changes go through writeFlags, which puts back visibility
 * and geometry after Qt re-creates the native window. The event filter on the window turns a left
 * press into a window drag and a right release into the system menu, each only when its switch is
 * on.
 */
#include "widgets/CFormBorder.h"

#include "platform/WindowDrag.h"
#include "widgets/SystemMenu.h"

#include <QCursor>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>

namespace {

// Dynamic property names on the window; while a property is unset its getter returns a default
// instead.
const char kSizingBorder[] = "velmoraSizingBorder";
const char kTaskbarButton[] = "velmoraTaskbarButton";

bool isMdiParent(QObject *obj)
{
    auto *main = qobject_cast<QMainWindow *>(obj);
    return main && qobject_cast<QMdiArea *>(main->centralWidget());
}

bool isForm(QObject *obj)
{
    auto *widget = qobject_cast<QWidget *>(obj);
    return widget && widget->isWindow();
}

} // namespace

CFormBorder::CFormBorder(QObject *parent)
    : QObject(parent)
{}

QWidget *CFormBorder::window() const
{
    // Without a client accepted by setClient nothing is returned, whatever the stored pointers
    // hold.
    if (!mHasClient)
        return nullptr;
    return m_Client ? m_Client.data() : m_MdiClient.data();
}

QObject *CFormBorder::Client() const
{
    // Unlike window, this does not look at mHasClient.
    if (m_Client)
        return m_Client;
    return m_MdiClient;
}

void CFormBorder::setClient(QObject *obj)
{
    // Cleared first, so an object of neither kind leaves the border with no window.
    mHasClient = false;
    QWidget *previous = m_Client ? m_Client.data() : m_MdiClient.data();
    // An MDI main window is also a top-level widget, so it is tested first.
    if (isMdiParent(obj)) {
        m_Client = nullptr;
        m_MdiClient = static_cast<QWidget *>(obj);
    } else if (isForm(obj)) {
        m_MdiClient = nullptr;
        m_Client = static_cast<QWidget *>(obj);
    } else {
        return;
    }
    // The filter moves from the previous window to the new one; setting the same object again
    // removes and re-installs it.
    if (previous)
        previous->removeEventFilter(this);
    mHasClient = true;
    window()->installEventFilter(this);
}

WId CFormBorder::hWnd() const
{
    // winId gives the native handle, creating the native window if it does not exist yet; 0
    // without a window.
    const QWidget *w = window();
    return w ? w->winId() : 0;
}

bool CFormBorder::readFlags(Qt::WindowFlags bits) const
{
    const QWidget *w = window();
    // True only when every bit asked for is set.
    return w && (w->windowFlags() & bits) == bits;
}

bool CFormBorder::setFlags(Qt::WindowFlags bits, bool Value)
{
    QWidget *w = window();
    if (!w)
        return false;
    const Qt::WindowFlags flags = w->windowFlags();
    // Sets or clears just these bits and keeps all others.
    return writeFlags(Value ? (flags | bits) : (flags & ~bits));
}

bool CFormBorder::writeFlags(Qt::WindowFlags flags)
{
    QWidget *w = window();
    if (!w)
        return false;
    // Unchanged flags skip the re-creation, but the window is still redrawn below.
    if (flags != w->windowFlags()) {
        // New flags re-create the native window hidden: put it back where and
        // as it was.
        const bool visible = w->isVisible();
        const QRect geometry = w->geometry();
        w->setWindowFlags(flags);
        w->setGeometry(geometry);
        if (visible)
            w->show();
    }
    Redraw();
    // Qt may adjust the flags it is given; false then tells the caller they did not take as
    // written.
    return w->windowFlags() == flags;
}

bool CFormBorder::styleBit(const char *name, bool fallback) const
{
    const QWidget *w = window();
    // With no window the fallback is not used: the answer is false.
    if (!w)
        return false;
    const QVariant value = w->property(name);
    return value.isValid() ? value.toBool() : fallback;
}

void CFormBorder::setStyleBit(const char *name, bool Value)
{
    if (QWidget *w = window())
        w->setProperty(name, Value);
}

bool CFormBorder::MaxButton() const
{
    return readFlags(Qt::WindowMaximizeButtonHint);
}

void CFormBorder::setMaxButton(bool Value)
{
    setFlags(Qt::WindowMaximizeButtonHint, Value);
    // The title-bar button and the system menu item are kept in step.
    EnableMenuItem(SystemMenu::Maximize, Value);
}

bool CFormBorder::MinButton() const
{
    return readFlags(Qt::WindowMinimizeButtonHint);
}

void CFormBorder::setMinButton(bool Value)
{
    setFlags(Qt::WindowMinimizeButtonHint, Value);
    EnableMenuItem(SystemMenu::Minimize, Value);
}

bool CFormBorder::Moveable() const
{
    const SystemMenu *menu = SystemMenu::of(window());
    if (!menu)
        return false;
    // A disabled item carries its command with bit 15 cleared.
    int position = menu->positionOf(SystemMenu::Move);
    // Not found in its enabled form: look for the disabled one.
    if (position < 0)
        position = menu->positionOf(SystemMenu::Move & ~0x8000);
    // A menu with no Move item at all counts as movable.
    return position < 0 || menu->items.at(position).state == 0;
}

bool CFormBorder::Sizeable() const
{
    // Sizeable until set otherwise.
    return styleBit(kSizingBorder, true);
}

void CFormBorder::setSizeable(bool Value)
{
    EnableMenuItem(SystemMenu::Size, Value);
    QWidget *w = window();
    if (!w)
        return;
    setStyleBit(kSizingBorder, Value);
    // Switching off saves the size limits in properties and pins the window at its present size;
    // switching on restores them, e.g. a minimum of 200x100 comes back, and a saved maximum that
    // is not valid becomes unbounded.
    if (Value) {
        w->setMinimumSize(w->property("velmoraMinSize").toSize());
        const QSize max = w->property("velmoraMaxSize").toSize();
        w->setMaximumSize(max.isValid() ? max : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    } else {
        w->setProperty("velmoraMinSize", w->minimumSize());
        w->setProperty("velmoraMaxSize", w->maximumSize());
        w->setFixedSize(w->size());
    }
    Redraw();
}

bool CFormBorder::ShowInTaskbar() const
{
    // Unless set, a tool window has no taskbar button and any other window has one.
    return styleBit(kTaskbarButton, !ToolWindow());
}

void CFormBorder::setShowInTaskbar(bool Value)
{
    QWidget *w = window();
    if (!w)
        return;
    // Painting stays off while the window is hidden and shown again; showNormal also leaves a
    // minimised or maximised state.
    w->setUpdatesEnabled(false);
    w->hide();
    setStyleBit(kTaskbarButton, Value);
    w->showNormal();
    w->setUpdatesEnabled(true);
}

bool CFormBorder::Titlebar() const
{
    const QWidget *w = window();
    if (!w)
        return false;
    // Either half of the caption: the frame, or the title on it.
    const Qt::WindowFlags flags = w->windowFlags();
    return !(flags & Qt::FramelessWindowHint) || (flags & Qt::WindowTitleHint);
}

void CFormBorder::setTitlebar(bool Value)
{
    QWidget *w = window();
    if (!w)
        return;
    Qt::WindowFlags flags = w->windowFlags();
    if (Value) {
        // Showing the title needs the frame back and the title hint on.
        flags &= ~Qt::FramelessWindowHint;
        flags |= Qt::WindowTitleHint;
    } else {
        // Without the customise hint Qt keeps the other buttons' hints and
        // adds no title of its own to a frameless window.
        flags |= Qt::FramelessWindowHint;
        flags &= ~(Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    }
    writeFlags(flags);
}

bool CFormBorder::ToolWindow() const
{
    const QWidget *w = window();
    return w && w->windowType() == Qt::Tool;
}

void CFormBorder::setToolWindow(bool Value)
{
    QWidget *w = window();
    // Nothing is written when the type already matches, so the window is not re-created.
    if (!w || ToolWindow() == Value)
        return;
    // Tool and Window share the type bits: swap the type, keep the hints.
    const Qt::WindowFlags hints = w->windowFlags() & ~Qt::WindowType_Mask;
    writeFlags(hints | (Value ? Qt::Tool : Qt::Window));
}

bool CFormBorder::TopMost() const
{
    return readFlags(Qt::WindowStaysOnTopHint);
}

void CFormBorder::setTopMost(bool Value)
{
    setFlags(Qt::WindowStaysOnTopHint, Value);
}

bool CFormBorder::WhatsThisButton() const
{
    return readFlags(Qt::WindowContextHelpButtonHint);
}

void CFormBorder::setWhatsThisButton(bool Value)
{
    setFlags(Qt::WindowContextHelpButtonHint, Value);
}

void CFormBorder::EnableMenuItem(int MenuItem, bool Enabled)
{
    SystemMenu *menu = SystemMenu::of(window());
    if (!menu)
        return;
    // Disabling stores the command with bit 15 cleared and state 1, enabling stores it as given
    // with state 0; the search accepts either form, e.g. 0x8010 or 0x0010.
    const int cleared = MenuItem & ~0x8000;
    int position = -1;
    for (int i = 0; i < menu->items.size(); ++i) {
        const int command = menu->items.at(i).command;
        if (command == MenuItem || command == cleared) {
            position = i;
            break;
        }
    }
    if (position < 0)
        return;
    SystemMenu::Item &item = menu->items[position];
    item.state = Enabled ? 0 : 1;
    item.command = Enabled ? MenuItem : cleared;
}

void CFormBorder::Redraw()
{
    if (QWidget *w = window())
        w->update();
}

void CFormBorder::RemoveMenuItem(int MenuItem)
{
    SystemMenu *menu = SystemMenu::of(window());
    if (!menu)
        return;
    // Minimize and Maximize also lose their title-bar button and are disabled.
    if (MenuItem == SystemMenu::Minimize) {
        setMinButton(false);
    } else if (MenuItem == SystemMenu::Maximize) {
        setMaxButton(false);
    } else if (MenuItem == SystemMenu::Close) {
        // Close takes the item just above it along with it, when there is one.
        const int position = menu->positionOf(SystemMenu::Close);
        if (position > 0)
            menu->items.removeAt(position - 1);
    }
    // Looked up after any removal above, since positions have shifted.
    const int position = menu->positionOf(MenuItem);
    if (position >= 0)
        menu->items.removeAt(position);
}

void CFormBorder::ShowSysMenu(int X, int Y)
{
    QWidget *w = window();
    if (!w)
        return;
    // Each coordinate is cut to signed 16 bits, e.g. 70000 becomes 4464 and 40000 becomes -25536.
    const QPoint at(static_cast<qint16>(X), static_cast<qint16>(Y));
    SystemMenu::of(w)->buildMenu(w)->popup(at);
}

bool CFormBorder::eventFilter(QObject *watched, QEvent *event)
{
    // Events of any other watched object pass through untouched.
    if (watched != Client())
        return false;
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (!mouse)
        return false;
    // Only when the left button alone is down and mAutoDrag is on.
    if (event->type() == QEvent::MouseButtonPress && mouse->buttons() == Qt::LeftButton &&
        mAutoDrag) {
        WindowDrag::Arm(window(), mouse->globalPosition().toPoint());
    } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton &&
               mouse->buttons() == Qt::NoButton && mAutoSysMenu) {
        // Opens at the cursor, not at the event's position.
        const QPoint at = QCursor::pos();
        ShowSysMenu(at.x(), at.y());
    }
    // Events are never consumed: the window still gets every mouse event.
    return false;
}
