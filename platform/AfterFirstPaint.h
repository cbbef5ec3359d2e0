#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

// Runs work once a window that is being shown has been painted for the first
// time, so that what the user waits for goes out before work he does not see
// yet; at once (at the next turn of the event loop) for a window that is not
// being shown, and at the latest after kLatestMs, should the window never be
// painted (mapped on another desktop). Runs the work once; never after the
// window is gone. It deletes itself.
class AfterFirstPaint : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLatestMs = 1000;

    static void Run(QWidget *window, std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AfterFirstPaint(QWidget *window, std::function<void()> work);
    void runSoon();

    QPointer<QWidget> mWindow;
    std::function<void()> mWork;
    QTimer mLatest;
    bool mDue = false;
};
