#pragma once

#include <QString>

class QWidget;

// What the core needs of a group-chat window; the group-chat subsystem's
// window implements it.
class GroupChatWindow
{
public:
    virtual ~GroupChatWindow() = default;
    virtual QWidget *widget() = 0;

    // "Remote" when another member removed this user: the window then does not
    // announce its own leaving as it closes.
    QString mRemovemethod;

    virtual void AddGroupUser(const QString &lhost) = 0;
    virtual void RemoveGroupUser(const QString &lhost) = 0;
    // The whole text of a received message piece; shown once its last piece is in.
    virtual void DisplayMessage(const QString &lData) = 0;
    // The whole text of a received typing notice.
    virtual void ChangeStatus(const QString &lData) = 0;
};
