#pragma once

#include "core/GroupChatWindow.h"
#include "core/clsUser.h"
#include "platform/KeyedCollection.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

class AppContext;
class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class RichTextBox;

// One group conversation on this copy: its members in a tree by department,
// the conversation, the typing box. Made by the group-chat subsystem, which
// registers it in GroupChats under its group key.
//
// Closing runs once, whether the user closes the window or it is destroyed
// (at exit, or after another member removed this user): it keeps the window's
// measures, writes the day's log entry and, unless removed, tells the others.
class frmGroupChat : public QWidget, public GroupChatWindow
{
    Q_OBJECT

public:
    explicit frmGroupChat(AppContext &ctx);
    ~frmGroupChat() override;

    // What the core asks of a group window.
    QWidget *widget() override { return this; }
    bool IsMember(const QString &key) const override { return gInviteList.contains(key); }
    void AddGroupUser(const QString &lhost) override;
    void RemoveGroupUser(const QString &lhost) override;
    void DisplayMessage(const QString &lData) override;
    void ChangeStatus(const QString &lData) override;
    void InviteUser(const QString &key) override;
    void SendNotesToGroupUser(const QString &notes, const QStringList &userIps) override;

    // Removes the selected member, or the members of the selected department,
    // from the conversation at every member.
    void RemoveUser();
    // Tells every other member that this user leaves.
    void SendCloseMessage();
    // The typing box takes the stored message font and loses its text.
    void SetFontDetails();
    // A preset by its key name, or one already looked up ("text|flag").
    void ProcessPresetMsg(const QString &pKey, const QString &pMessage = QString());
    void RefreshGroupUsers();

    QString mGroupkey;
    // The member keys, the own one first.
    KeyedCollection<QString> gInviteList;

    QTreeWidget *tvwGroupUsers = nullptr;
    RichTextBox *rtfMesreceive = nullptr;
    RichTextBox *rtfmesSend = nullptr;
    RichTextBox *rtfmestemp = nullptr;
    QPushButton *cmdSend = nullptr;
    QCheckBox *ChkAllowEnter = nullptr;
    QLabel *lblstatus = nullptr;
    QTimer *tmrWatch = nullptr;
    QSplitter *splitter = nullptr;

    // Tree node roles: key, Tag ("G" or "U") and picture name.
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int TagRole = Qt::UserRole + 1;
    static constexpr int PictureRole = Qt::UserRole + 2;

public slots:
    void cmdSend_Click();
    // One tick of the typing count-down; the timer calls it every second.
    void tmrWatch_Timer();
    void ChkAllowEnter_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void Form_Load();
    // The closing steps; they run once.
    void Form_Unload();
    void SaveMeasures();
    void WriteGroupChatLog();
    QString GetGroupParticipants() const;

    // Member tree.
    void AddGroupUserNode(const clsUser &u);
    void RemoveGroupUserNode(const QString &key, const QString &group);
    QTreeWidgetItem *findNode(const QString &key) const;
    void countGroupNode(QTreeWidgetItem *group);
    QStringList recipients() const;
    void mEvent_Usermodify(const UserPtr &luser, int lmode);
    void tvwGroupUsers_Expanded(QTreeWidgetItem *item, bool expanded);

    // Conversation.
    bool rtfmesSend_KeyPress(QKeyEvent *event);
    bool Form_KeyDown(QKeyEvent *event);
    void ShowMessage(const QString &sender, const QString &rtf);
    void SetTyping(const QString &key, bool typing);
    void SendStatusToMembers(const QString &status);
    void EchoOwnHeader();
    void AppendScratch();
    void SendPieces(const QString &rtf, bool preset);
    void ResetAfterSend();
    QString OwnName() const;

    AppContext &mCtx;
    // The text received so far of each member's message under way.
    QHash<QString, QString> mPendingText;
    // Members whose message under way grew too long: dropped until its end.
    QSet<QString> mOversized;
    int mTypingCount = -1;
    bool mClosed = false;
};
