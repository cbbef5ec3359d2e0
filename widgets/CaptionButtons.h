#pragma once

class QLabel;
class QObject;
class QWidget;

// The close and minimise buttons of a window that draws its own frame, and
// their hover pictures: a button shows its hover picture while the pointer is
// on it, and both go plain when the pointer reaches the panel around them.
class CaptionButtons
{
public:
    // Makes the two buttons with their tips; the window sees their mouse.
    void Create(QWidget *window, QLabel *&close, QLabel *&minimize);
    // Their plain pictures.
    void Load();
    // Shows the hover picture of button, or its plain one.
    void SetHover(QLabel *button, bool hover);
    // The pointer moved on under; overPanel: under is the panel around them.
    void Track(const QObject *under, bool overPanel);

private:
    QLabel *mClose = nullptr;
    QLabel *mMinimize = nullptr;
    bool mCloseHover = false;
    bool mMinimizeHover = false;
};
