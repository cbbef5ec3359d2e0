#pragma once

#include "chat/ChatComposer.h"
#include "chat/ConversationFeed.h"
#include "core/ChatWindow.h"
#include "widgets/CaptionButtons.h"
#include "widgets/ChatFrameLayout.h"
#include "widgets/ChatToolBar.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QTcpSocket>
#include <QWidget>

#include <array>
#include <memory>

class AppContext;
class ChatDialogs;
class EditMenu;
class QMenu;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class RichTextBox;

// The one-to-one chat window: one per peer, made by the core's OpenChatWindow
// and registered under the peer's key. It has no title bar of its own: its
// frame, caption buttons and splitter are drawn and handled here.
//
// The controls are public because the shared menus and the composing tools
// act on them by name.
class frmChat : public QWidget,
                public ChatWindow,
                private ChatToolCommands,
                private ComposerWindow,
                private ConversationFeed::Window
{
    Q_OBJECT

public:
    explicit frmChat(AppContext &ctx);
    ~frmChat() override;

    // What the core asks of a chat window.
    QWidget *widget() override { return this; }
    void MakeOnline(bool lFlag, bool bolBlink = false) override;
    bool isInputEnabled() const override;
    void clearInput() override;
    void focusInput() override;
    void SetChatMsg() override;
    void SetStatusMsg(int lFlag, const QString &DisplayName, const QString &Username,
                      const QString &Hostname, const QString &HostIp) override;
    void showSeal() override;
    void closeWithTag(const QString &tag) override;
    // Shows a sticky note as this user's message and sends it to the peer.
    void clearStatusLine() override;
    void AssignNotes(const QString &pNotes) override;

    void SetWindowTitle(const QString &lcaption);
    void SetFontDetails();
    // Index 7, 8 or 9; Status "On", "Off", "Enabled" or "Disabled".
    void SetImageStatus(int Index, const QString &Status);
    // Voice chat (frmChatVoice.cpp).
    void VoiceChatStatus(const QString &lstatus) override;
    void StopVoice() override;
    void setChatToolVisible(int index, bool visible) override;
    bool acceptVoiceSocket(QTcpSocket *socket) override;
    QTcpSocket *voiceSocket() override { return VoiceSocket[1]; }
    // Bytes kept of a chunk that has not wholly arrived on a voice socket.
    int voicePending(int Index) const { return mVoicePending.at(Index); }
    void closeVoiceSocket() override;
    // Tools 7 (voice chat on or off) and 8 (hands-free); tool 9 talks while
    // the left button is held on it.
    void voiceTool_Click(int Index);
    void voiceTool_MouseDown(int Index, Qt::MouseButton Button);
    void voiceTool_MouseUp(int Index, Qt::MouseButton Button);
    // The remembered On/Off of a tool ("" for tools that keep none).
    QString toolTag(int Index) const { return mToolTags.at(Index); }

    // The tool bar: 0 bold, 1 italic, 2 underline, 4 emoticons, 5 preset
    // messages, 6 font, 10 send files. Nothing while the peer is off line.
    void imgChatTools_Click(int Index);
    // A preset: pMessage ("message|flag") or, when empty, the one bound to
    // the shortcut pKey. Flag "Yes" sends the message at once; any other flag
    // puts it into the edit box.
    void ProcessPresetMsg(const QString &pKey, const QString &pMessage) override;
    // Opens the file dialog a moment after the window shows.
    void DoFileTransfer() override;
    // Sends each file to the peer through a send window of its own.
    void SendFiles(const QStringList &paths);
    // The dialogs of the font and send-file tools; the window owns them.
    void setDialogs(std::unique_ptr<ChatDialogs> dialogs);
    // The preset menu while it is up.
    QMenu *presetMenu() const;

    // The reason of a pending close: "" (the user's), "End" or "Logout".
    QString Tag;

    RichTextBox *rtfMesreceive = nullptr;
    RichTextBox *rtfmesSend = nullptr;
    RichTextBox *rtfmestemp = nullptr;
    QPushButton *cmdSend = nullptr;
    QPushButton *cmdSeal = nullptr;
    QCheckBox *chkSeal = nullptr;
    QCheckBox *ChkAllowEnter = nullptr;
    QLabel *lblSeal = nullptr;
    QLabel *lblAllowEnter = nullptr;
    QLabel *lblstatus = nullptr;
    QLabel *lblChatUser = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *imgClose = nullptr;
    QLabel *imgMinimize = nullptr;
    std::array<QLabel *, 11> imgChatTools{};
    QTimer *tmrWatch = nullptr;
    QTimer *tmrFileTransfer = nullptr;
    // The edit menu of the conversation box and the edit box.
    EditMenu *editMenu = nullptr;

public slots:
    void cmdSend_Click();
    void cmdSeal_Click();
    // One tick of the typing count-down; the timer calls it every second.
    void tmrWatch_Timer();
    void ChkAllowEnter_Click();
    void lblAllowEnter_Click();
    void lblSeal_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Construction and load.
    void createControls();
    void createFrame();
    void Form_Load();
    void LoadSkinImages();
    void ApplyLayout();
    // The height the frame's measures count with, in twips (see frmChatFrame.cpp).
    int LayoutHeightTwips() const;

    // Close policy and log.
    bool Form_Unload();
    void WriteChatLog();
    QString peerHostName() const;

    // The ChatFont settings as the edit box's insertion format.
    void applyChatFont();
    void rtfmesSend_Change(int removed, int added);

    // Composing tools; the tool bar's tools, by number.
    static std::span<const ChatToolDesign> toolDesigns();
    void createComposeTools();
    bool windowHotKey(QKeyEvent *event);
    bool editBoxKey(QKeyEvent *event);
    bool dropEvent(QObject *watched, QEvent *event);
    void toggleStyle(int Index) override;
    void showEmoticons() override;
    void showPresetMenu() override;
    void chooseFont() override;
    void chooseFilesToSend() override;

    // Messages.
    void rtfmesSend_KeyPress(QKeyEvent *event, bool &handled);
    void SendTypingStatus(const QString &status, const QString &host);
    // What the composer asks of this window.
    bool mayCompose() const override;
    bool readyToSend() override;
    void beforeOwnMessage() override;
    void deliver(const QString &richText, bool preset) override;
    void sendTypingStatus(const QString &status) override;
    void AddStatusLine(const QString &text);
    void appendScratchTo(RichTextBox &box);
    // Received messages go into the conversation box through the feed,
    // which collects them while records wait and bounds the box.
    void composeMessage(RichTextBox &box, const ConversationBacklog::Message &message) override;
    double headerPoints() const override { return 8; }
    bool logsConversation() const override { return logging(); }
    void logConversation(const QByteArray &richText) override;
    QString conversationLogLabel() override { return logLabel(); }
    bool logging() const;
    QString logLabel() const;
    void insertHeader(const QString &text, const QColor &colour, double points);
    QString peerName() const;
    QString timeNow() const;

    // Voice chat.
    void createVoiceTools();
    void UnloadVoice();
    void watchVoiceSocket(int Index);
    void VoiceSocket_DataArrival(int Index);
    void VoiceSocket_Error(int Index);
    void ConnectVoiceSocket(const QString &HostIp, quint16 port);
    void VoiceConnectDone(bool connected);
    void PlayVoiceQueue();
    void ReleaseVoice();
    // The engine tool 7 asked for has started, or could not.
    void VoiceEngineStarted(bool ready);
    // True when the machine has no microphone to talk into; the user is told
    // the first time in a conversation.
    bool microphoneMissing();

    // Frame.
    void RestoreGeometry();
    void SaveGeometry();
    void MaximizeOrRestore();
    bool frameMousePress(QWidget *piece, QMouseEvent *event);
    void imgClose_Click();
    void imgMinimize_Click();
    // The peer's name down the right side, as many letters as the side holds.
    void fitChatUser();
    QRect maximizedBounds() const;

    AppContext &mCtx;
    ChatFrameLayout mLayout;
    std::array<QLabel *, 3> imgTop{};
    std::array<QLabel *, 3> imgLeft{};
    std::array<QLabel *, 3> imgRight{};
    std::array<QLabel *, 6> imgBottom{};
    QWidget *pctChatbar = nullptr;
    QLabel *imgback = nullptr;
    QWidget *imgmdResize = nullptr;
    QWidget *picVSplit = nullptr;
    std::array<QString, 11> mToolTags;
    QString mChatUserCaption;
    std::unique_ptr<ChatDialogs> mDialogs;
    std::unique_ptr<ChatComposer> mComposer;

    // Element 1 is the voice connection. Received sound is put back into
    // whole chunks per socket index before it is queued for playing.
    std::array<QPointer<QTcpSocket>, 2> VoiceSocket;
    std::array<int, 33> mVoicePending{};
    std::array<QByteArray, 33> mVoiceBuffer;
    QTimer *mVoiceConnectLimit = nullptr;
    bool mToldNoMicrophone = false;
    // Tool 7 waits for the engine to start.
    bool mVoiceStarting = false;

    ConversationFeed *mFeed = nullptr;

    bool mLoading = false;
    bool mDragging = false;
    // "Normal" or "Maximized", and whether a layout run remembers the bounds.
    QString mWindowState = QStringLiteral("Normal");
    bool mRememberBounds = true;
    QRect mRestoreBounds;
    CaptionButtons mCaption;
};
