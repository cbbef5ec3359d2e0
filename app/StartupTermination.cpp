#include "StartupTermination.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>

StartupTermination::StartupTermination(QObject *parent)
    : QObject(parent)
{}

StartupTermination::~StartupTermination()
{
    if (mRequested)
        qApp->removeEventFilter(this);
}

void StartupTermination::request()
{
    if (mRequested)
        return;
    mRequested = true;
    qApp->installEventFilter(this);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isModal())
            dismissLater(window);
    }
}

bool StartupTermination::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow() && window->isModal())
            dismissLater(window);
    }
    return QObject::eventFilter(watched, event);
}

void StartupTermination::dismissLater(QWidget *window)
{
    // Queued: a box that is just showing has not entered its own event loop yet,
    // and ending that loop is what lets the start routine go on.
    QMetaObject::invokeMethod(
        window,
        [w = QPointer<QWidget>(window)] {
            if (!w)
                return;
            if (auto *dialog = qobject_cast<QDialog *>(w.data()))
                dialog->reject();
            else
                w->close();
        },
        Qt::QueuedConnection);
}
