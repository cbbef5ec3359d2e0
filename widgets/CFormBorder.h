#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Changes the frame of a window after it was made: title bar, system menu and
// its buttons, sizing border, tool-window look, taskbar entry, help button and
// top-most place. Each property reads and writes the window itself; the object
// only remembers which window it works on and its two mouse options, so it can
// be dropped as soon as the change is made.
class CFormBorder : public QObject
{
    Q_OBJECT
public:
    explicit CFormBorder(QObject *parent = nullptr);

    bool AutoDrag() const { return mAutoDrag; }
    void setAutoDrag(bool Value) { mAutoDrag = Value; }
    bool AutoSysMenu() const { return mAutoSysMenu; }
    void setAutoSysMenu(bool Value) { mAutoSysMenu = Value; }

    // A top-level window (or a main window holding a multiple-document area);
    // anything else leaves the object on no window and the old client kept.
    QObject *Client() const;
    void setClient(QObject *obj);

    bool MaxButton() const;
    void setMaxButton(bool Value);
    bool MinButton() const;
    void setMinButton(bool Value);
    bool Moveable() const;
    bool Sizeable() const;
    void setSizeable(bool Value);
    bool ShowInTaskbar() const;
    void setShowInTaskbar(bool Value);
    bool Titlebar() const;
    void setTitlebar(bool Value);
    bool ToolWindow() const;
    void setToolWindow(bool Value);
    bool TopMost() const;
    void setTopMost(bool Value);
    bool WhatsThisButton() const;
    void setWhatsThisButton(bool Value);

    // The client's native window id, made when first asked for (a window
    // shown later is then made once, with its border); 0 without a client.
    WId hWnd() const;
    void EnableMenuItem(int MenuItem, bool Enabled = false);
    void Redraw();
    void RemoveMenuItem(int MenuItem);
    void ShowSysMenu(int X, int Y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window() const;
    // Sets or clears window flags; answers whether they read back as written.
    bool setFlags(Qt::WindowFlags bits, bool Value);
    bool writeFlags(Qt::WindowFlags flags);
    bool readFlags(Qt::WindowFlags bits) const;
    // Style bits the window flags cannot hold (sizing border, taskbar entry)
    // are kept as properties of the window.
    bool styleBit(const char *name, bool fallback) const;
    void setStyleBit(const char *name, bool Value);

    bool mHasClient = false;
    QPointer<QWidget> m_Client;
    QPointer<QWidget> m_MdiClient;
    bool mAutoSysMenu = false;
    bool mAutoDrag = false;
};
