#pragma once

#include "core/ReminderDisplay.h"

#include <QTimer>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SessionControl;
struct ReminderRow;

// The window of a due reminder: an own reminder, one sent by another user,
// or the question before logging off, shutting down or restarting with its
// count-down of 10 seconds.
class frmRmdDisplay : public QWidget, public ReminderDisplay
{
    Q_OBJECT
public:
    explicit frmRmdDisplay(SessionControl &session, QWidget *parent = nullptr);

    QWidget *widget() override { return this; }
    // pType 0 own reminder (row), 1 from another user (mSender, mdetails),
    // 4 log off, 5 shut down, 6 restart; ltime is a Date text.
    void LoadSettings(int pType, const ReminderRow *row, const QString &ltime);
    void LoadSettings(int pType, const QString &ltime) override
    {
        LoadSettings(pType, nullptr, ltime);
    }

    // Counting down, or waiting for the session to end: the question must stay.
    bool busy() const { return tmrDelay.isActive() || mEnding; }
    int counter() const { return mCounter; }

    QFrame *fraRmdMe, *fraRmdUser, *fraShutdown;
    QLineEdit *txtmeTitle;
    QPlainTextEdit *txtmeDetails, *txtUsrDetails;
    QLabel *lblUsr, *imgLog, *imgShut, *imgReboot, *lblShutDown, *lblRes, *lblTime;
    QLabel *lblRmdTme, *lblRmdMeTime;
    QPushButton *cmdYes, *cmdNo, *cmdOK;
    QTimer tmrDelay;

public slots:
    void tmrDelay_Timer();
    void cmdOK_Click();
    void cmdYes_Click();
    void cmdNo_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void DoShutdownAction();
    // Lays the window out again after a line grew, its middle kept at middle
    // (client coordinates of the screen).
    void KeepMiddle(QPoint middle);
    void ShowFace(QFrame *face);

    SessionControl &mSession;
    int mCounter = 10;
    bool mEnding = false;
    QString mKind;
};
