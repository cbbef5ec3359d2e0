#pragma once

#include <functional>

class QLabel;
class QObject;
class QWidget;

// The close and minimise buttons of a window that draws its own frame, and
// their hover pictures: a button shows its hover picture while the pointer is
// on it, and both go plain when the pointer reaches the panel around them.
class CaptionButtons
{
public:
    // Makes the two buttons with their tips; the window sees their mouse and
    // hands in what a click on either runs.
    void Create(QWidget *window, QLabel *&close, QLabel *&minimize, std::function<void()> onClose,
                std::function<void()> onMinimize);
    // Their plain pictures.
    void Load();
    // Shows the hover picture of button, or its plain one.
    void SetHover(QLabel *button, bool hover);
    // The pointer moved on under; overPanel: under is the panel around them.
    void Track(const QObject *under, bool overPanel);
    // A release on under: a button runs its click; true when under is one.
    bool Release(const QObject *under) const;

private:
    QLabel *mClose = nullptr;
    QLabel *mMinimize = nullptr;
    bool mCloseHover = false;
    bool mMinimizeHover = false;
    std::function<void()> mOnClose;
    std::function<void()> mOnMinimize;
};
