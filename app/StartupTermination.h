#pragma once

#include <QObject>

class QWidget;

// A termination request that arrives while the program is still starting. The
// start-up may be waiting in a message box or a dialog; from the request on,
// every modal window is dismissed as soon as it shows, so the start routine
// returns and the program can end in its usual order.
class StartupTermination : public QObject
{
    Q_OBJECT
public:
    explicit StartupTermination(QObject *parent = nullptr);
    ~StartupTermination() override;

    // Dismisses the modal windows shown now and every one shown after.
    void request();
    bool requested() const { return mRequested; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void dismissLater(QWidget *window);

    bool mRequested = false;
};
