/*
 * Creates and drives the close and minimise buttons of a window that draws its own frame. Create
 * makes the two labels, stores them with their click actions and routes their mouse events to the
 * window. That window's event filter must then pass pointer moves to Track and releases to
 * Release. Create has to run before Load, SetHover, Track or Release, since they all use the
 * stored labels and callbacks.
 */
#include "widgets/CaptionButtons.h"

#include "widgets/ChatPictures.h"
#include "widgets/SkinnedFrame.h"

#include <QLabel>

void CaptionButtons::Create(QWidget *window, QLabel *&close, QLabel *&minimize,
                            std::function<void()> onClose, std::function<void()> onMinimize)
{
    close = SkinnedFrame::Picture(window);
    close->setToolTip(QStringLiteral("Close"));
    minimize = SkinnedFrame::Picture(window);
    minimize->setToolTip(QStringLiteral("Minimize"));
    for (QLabel *button : {close, minimize}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMouseTracking(true);
        // The window filters the buttons' events, so hover and click only work while it forwards
        // them here.
        button->installEventFilter(window);
    }
    mClose = close;
    mMinimize = minimize;
    mOnClose = std::move(onClose);
    mOnMinimize = std::move(onMinimize);
}

void CaptionButtons::Load()
{
    mClose->setPixmap(ChatPictures::GetPicture(QStringLiteral("CLOSE"), QSize(16, 16)));
    mMinimize->setPixmap(ChatPictures::GetPicture(QStringLiteral("MIN"), QSize(16, 16)));
}

void CaptionButtons::SetHover(QLabel *button, bool hover)
{
    const bool close = button == mClose;
    SkinnedFrame::ShowCaptionButton(button, close ? QStringLiteral("CLOSE") : QStringLiteral("MIN"),
                                    hover);
    (close ? mCloseHover : mMinimizeHover) = hover;
}

void CaptionButtons::Track(const QObject *under, bool overPanel)
{
    // A hover flag stops a button from being repainted on every move while the pointer stays on
    // it.
    if (under == mClose && !mCloseHover) {
        SetHover(mClose, true);
    } else if (under == mMinimize && !mMinimizeHover) {
        SetHover(mMinimize, true);
    } else if (overPanel) {
        SetHover(mClose, false);
        SetHover(mMinimize, false);
    }
}

bool CaptionButtons::Release(const QObject *under) const
{
    if (under == mClose) {
        mOnClose();
        return true;
    }
    if (under == mMinimize) {
        mOnMinimize();
        return true;
    }
    return false;
}
