#pragma once

#include <QString>

class QWidget;

// Where the user picker writes the users chosen for a reminder: the reminder
// editor's "send to" box. The picker holds the window through a QPointer, so
// an editor closed meanwhile simply gets nothing.
class RecipientsTarget
{
public:
    virtual ~RecipientsTarget() = default;
    virtual QWidget *widget() = 0;
    // names and keys (addresses), each joined by ";".
    virtual void SetRecipients(const QString &names, const QString &keys) = 0;
};
