#pragma once

#include <QString>

class QWidget;

// What the core needs of the window that shows a reminder another user sent;
// the reminders subsystem provides the one such window.
class ReminderDisplay
{
public:
    virtual ~ReminderDisplay() = default;
    virtual QWidget *widget() = 0;

    QString mSender;     // the sender's display name
    QString mSenderData; // the sender's Username@Hostname
    QString mdetails;    // the reminder text

    // Lays the window out; pType 1: a reminder received from another user, due at ltime.
    virtual void LoadSettings(int pType, const QString &ltime) = 0;
};
