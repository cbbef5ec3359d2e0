#pragma once

#include "chat/ChatComposer.h"
#include "chat/ConversationFeed.h"
#include "core/GroupChatWindow.h"
#include "core/clsUser.h"
#include "groupchat/GroupFrameLayout.h"
#include "platform/KeyedCollection.h"
#include "widgets/CaptionButtons.h"
#include "widgets/ChatToolBar.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class AppContext;
class EditMenu;
class GroupDialogs;
class QCheckBox;
class QLabel;
class QMenu;
class QMouseEvent;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class RichTextBox;
class SkinPictures;

// One group conversation on this copy: its members in a tree by department,
// the conversation, the typing box. Made by the group-chat subsystem, which
// registers it in GroupChats under its group key.
//
// It has no title bar of its own: its frame, caption buttons, splitters and
// tool bar are drawn and handled here (frmGroupChatFrame.cpp,
// frmGroupChatTools.cpp).
//
// Closing runs once, whether the user closes the window or it is destroyed
// (at exit, or after another member removed this user): it keeps the window's
// measures, writes the day's log entry and, unless removed, tells the others.
class frmGroupChat : public QWidget,
                     public GroupChatWindow,
                     private ChatToolCommands,
                     private ComposerWindow,
                     private ConversationFeed::Window
{
    Q_OBJECT

public:
    explicit frmGroupChat(AppContext &ctx);
    ~frmGroupChat() override;

    // What the core asks of a group window.
    QWidget *widget() override { return this; }
    bool IsMember(const QString &key) const override { return gInviteList.contains(key); }
    bool HasMemberNode(const QString &key) const override { return findNode(key) != nullptr; }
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
    void ProcessPresetMsg(const QString &pKey, const QString &pMessage = QString()) override;
    void RefreshGroupUsers();

    // The tool bar: 0 bold, 1 italic, 2 underline, 4 emoticons, 5 font,
    // 6 preset messages, 7 files to every member; other indexes do nothing.
    void imgChatTools_Click(int Index);
    // The buttons beside the tree: 0 invite a department, 1 invite a user,
    // 2 remove the selected member; 3 does nothing.
    void imgGroup_Click(int Index);
    // Sends each file to every other member, file by file.
    void SendFilesToMembers(const QStringList &paths);
    // The dialogs of the tools; the window owns them. Tests hand in their own.
    void setDialogs(std::unique_ptr<GroupDialogs> dialogs);
    // The title's double click: maximise, or restore the kept bounds.
    void TitleDoubleClick();
    // The menu a tool, a button or the tree popped up, while it is up.
    QMenu *openMenu() const;
    // The window's measures in twips, as the frame counts them.
    TwipBounds boundsTwips() const;
    const GroupFrameLayout &frameLayout() const { return mLayout; }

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
    QLabel *lblTitle = nullptr;
    QLabel *lblAllowEnter = nullptr;
    QLabel *imgClose = nullptr;
    QLabel *imgMinimize = nullptr;
    std::array<QLabel *, 3> imgTop{};
    std::array<QLabel *, 3> imgLeft{};
    std::array<QLabel *, 3> imgRight{};
    std::array<QLabel *, 6> imgBottom{};
    std::array<QLabel *, 4> imgGroup{};
    std::array<QLabel *, 10> imgChatTools{};
    QWidget *picChatbar = nullptr;
    QLabel *imgback = nullptr;
    QWidget *picHColor = nullptr;
    QWidget *imgHSplit = nullptr;
    QWidget *imgCtResize = nullptr;
    QWidget *picHSplit = nullptr;
    QWidget *imgmdResize = nullptr;
    QWidget *picVSplit = nullptr;
    EditMenu *editMenu = nullptr;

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
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void createControls();
    void Form_Load();

    // Frame (frmGroupChatFrame.cpp).
    void SetGroupCaption();
    void AttachFormBorder();
    void createFrame();
    void LoadSkinImages();
    void Form_Resize();
    void placeControls();
    bool frameEvent(QObject *watched, QEvent *event);
    bool frameMousePress(QWidget *piece, QMouseEvent *event);
    bool sideSplitterEvent(QEvent *event);
    bool splitterEvent(QEvent *event);
    void imgClose_Click();
    void imgMinimize_Click();
    void moveTo(const TwipBounds &bounds);

    // Tools, editing and the tree's commands (frmGroupChatTools.cpp).
    void createTools();
    bool toolEvent(QObject *watched, QEvent *event);
    bool boxKey(QObject *watched, QKeyEvent *event);
    bool dropOnBox(QObject *watched, QEvent *event);
    bool treeEvent(QEvent *event);
    void toggleStyle(int Index) override;
    void showEmoticons() override;
    void chooseFont() override;
    void showPresetMenu() override;
    void chooseFilesToSend() override;
    void picHColor_Click();
    void modalDialog(bool open);
    // The closing steps; they run once.
    void Form_Unload();
    void SaveMeasures();
    void WriteGroupChatLog();
    QString GetGroupParticipants() const;
    // The label of a log entry: the members in the tree now, or, when none
    // are left, the last ones the conversation had.
    QString logLabel();
    // Keeps the members in the tree, before one of them leaves it.
    void RememberParticipants();

    // Member tree.
    void AddGroupUserNode(const clsUser &u);
    void RemoveGroupUserNode(const QString &key, const QString &group);
    // Releases a never-shown window whose other members have all gone.
    void ReleaseIfEnded();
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
    void SendPieces(const QString &rtf, bool preset);
    // What the composer asks of this window.
    void beforeOwnMessage() override;
    void deliver(const QString &richText, bool preset) override;
    void sendTypingStatus(const QString &status) override;
    // What the feed asks of this window: the conversation is always logged.
    void composeMessage(RichTextBox &box, const ConversationBacklog::Message &message) override;
    double headerPoints() const override { return 9; }
    bool logsConversation() const override { return true; }
    void logConversation(const QByteArray &richText) override;
    QString conversationLogLabel() override { return logLabel(); }

    AppContext &mCtx;
    GroupFrameLayout mLayout;
    std::unique_ptr<SkinPictures> mPictures;
    std::unique_ptr<GroupDialogs> mDialogs;
    std::unique_ptr<ChatComposer> mComposer;
    // Received messages on their way into the bounded conversation box.
    ConversationFeed *mFeed = nullptr;
    // The last members the tree held other than the user.
    QString mLoggedParticipants;
    QPointer<QMenu> mOpenMenu;
    bool mbolLoading = false;
    bool mbolDragging = false;
    // Where the drag bar of the splitter under way stands, in twips.
    int mDragTwips = 0;
    // Tags of imgClose and imgMinimize: "1" while the hover picture shows.
    CaptionButtons mCaption;
    // The bounds of a move this window made itself: its own layout run then
    // keeps the restore bounds, whenever the desktop reports the new size.
    std::optional<TwipBounds> mOwnMove;
    // The text received so far of each member's message under way.
    QHash<QString, QString> mPendingText;
    // Members whose message under way grew too long: dropped until its end.
    QSet<QString> mOversized;
    bool mClosed = false;
};
