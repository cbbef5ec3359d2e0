/*
 * Holds work back until a shown window is first exposed. When the window has no handle, is hidden
 * or is already exposed, the work waits only for the next turn of the event loop, and a timer caps
 * the wait. The object is a child of the window, so it goes with the window. runSoon is the single
 * path to the work, and mDue keeps the expose and the timer from both starting it.
 */
#include "platform/AfterFirstPaint.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

void AfterFirstPaint::Run(QWidget *window, std::function<void()> work)
{
    new AfterFirstPaint(window, std::move(work));
}

AfterFirstPaint::AfterFirstPaint(QWidget *window, std::function<void()> work)
    : QObject(window)
    , mWindow(window)
    , mWork(std::move(work))
{
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!handle || !window->isVisible() || handle->isExposed()) {
        runSoon();
        return;
    }
    // Painted the moment it is exposed: what is posted while the expose is
    // handled runs after that paint.
    handle->installEventFilter(this);
    mLatest.setSingleShot(true);
    connect(&mLatest, &QTimer::timeout, this, &AfterFirstPaint::runSoon);
    mLatest.start(kLatestMs);
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    // Expose events also arrive when a window is hidden, so only one that leaves it exposed
    // counts.
    if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
        watched->removeEventFilter(this);
        runSoon();
    }
    return QObject::eventFilter(watched, event);
}

void AfterFirstPaint::runSoon()
{
    if (mDue)
        return;
    mDue = true;
    mLatest.stop();
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The work is moved out first, so it runs from a local copy while deleteLater waits
            // for the loop.
            const std::function<void()> work = std::move(mWork);
            deleteLater();
            if (mWindow && work)
                work();
        },
        Qt::QueuedConnection);
}
