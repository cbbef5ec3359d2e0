#pragma once

#include "chat/ChatFrameLayout.h"
#include "core/ChatWindow.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>

class AppContext;
class EditMenu;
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
class frmChat : public QWidget, public ChatWindow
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

    void SetWindowTitle(const QString &lcaption);
    void SetFontDetails();
    // Index 7, 8 or 9; Status "On", "Off", "Enabled" or "Disabled".
    void SetImageStatus(int Index, const QString &Status);
    // The remembered On/Off of a tool ("" for tools that keep none).
    QString toolTag(int Index) const { return mToolTags.at(Index); }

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

    // Messages.
    void rtfmesSend_KeyPress(QKeyEvent *event, bool &handled);
    void SendTypingStatus(const QString &status, const QString &host);
    bool canSend() const;
    void resetAfterSend();
    void AddStatusLine(const QString &text);
    void appendScratchTo(RichTextBox &box);
    void insertHeader(const QString &text, const QColor &colour, double points);
    QString peerName() const;
    QString timeNow() const;

    // Frame.
    void RestoreGeometry();
    void SaveGeometry();
    void MaximizeOrRestore();
    bool frameMousePress(QWidget *piece, QMouseEvent *event);
    void imgClose_Click();
    void imgMinimize_Click();
    void setCaptionHover(QLabel *button, bool hover);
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

    int mTypingCount = -1;
    bool mLoading = false;
    bool mDragging = false;
    // "Normal" or "Maximized", and whether a layout run remembers the bounds.
    QString mWindowState = QStringLiteral("Normal");
    bool mRememberBounds = true;
    QRect mRestoreBounds;
    bool mCloseHover = false;
    bool mMinimizeHover = false;
};
