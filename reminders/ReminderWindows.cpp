#include "reminders/ReminderWindows.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/WindowCascade.h"
#include "platform/FramePlace.h"
#include "reminders/frmRmdDisplay.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

ReminderWindows::ReminderWindows(AppContext &ctx, SessionControl &session)
    : mCtx(ctx)
    , mSession(session)
{}

ReminderWindows::~ReminderWindows()
{
    for (const QPointer<frmRmdDisplay> &w : std::as_const(mOthers))
        delete w.data();
    delete mShared.data();
}

frmRmdDisplay *ReminderWindows::Take()
{
    if (!mShared)
        mShared = new frmRmdDisplay(mSession);
    if (!mShared->busy())
        return mShared;
    return TakeSeparate();
}

frmRmdDisplay *ReminderWindows::TakeSeparate()
{
    mOthers.removeAll(nullptr);
    auto *other = new frmRmdDisplay(mSession);
    other->setAttribute(Qt::WA_DeleteOnClose);
    mOthers.append(other);
    return other;
}

void ReminderWindows::Present(frmRmdDisplay *window)
{
    if (!window)
        return;
    mCtx.sound().play(ModCommon::JoinPath(mCtx.paths.shippedFolder, QStringLiteral("Beep.wav")));
    // In the middle of the free screen, its title bar in reach; a second due
    // reminder while the first is still up opens beside it.
    if (!window->isVisible()) {
        // Measured as it will show: the face just loaded may need more room
        // than the window had.
        window->ensurePolished();
        if (QLayout *layout = window->layout()) {
            layout->invalidate();
            layout->activate();
        }
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const QSize frame = window->size().grownBy(FramePlace::Margins(*window));
        const QPoint middle = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
        FramePlace::Move(*window, WindowCascade::FreeSpot(*window, middle));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QList<frmRmdDisplay *> ReminderWindows::all() const
{
    QList<frmRmdDisplay *> windows;
    if (mShared && mShared->isVisible())
        windows.append(mShared);
    for (const QPointer<frmRmdDisplay> &w : mOthers) {
        if (w && w->isVisible())
            windows.append(w);
    }
    return windows;
}
