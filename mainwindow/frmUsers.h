#pragma once

#include "mainwindow/FrameLayout.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class AppContext;
class ChatWindow;
class MainMenus;
class QLabel;
class QMenu;
class StatusMenuView;
class QMouseEvent;
class SkinPictures;
class UserTree;
class tvwUsers;

// The main window, "Users List - Velmora": the user tree in a skinned frame
// of its own. Loaded once by start-up, it lives until the program ends;
// closing it only hides it, and only the exit order (Tag "C") unloads it.
class frmUsers : public QWidget
{
    Q_OBJECT
public:
    frmUsers(AppContext &ctx, const SkinPictures &pictures, QWidget *parent = nullptr);
    ~frmUsers() override;

    void Form_Load();
    // The real unload when Tag is "C": saves the place and the collapsed
    // groups, each only when the load had read it. Any other Tag hides the
    // window instead and answers false.
    bool Form_Unload();
    // The Exit command: refused while the Outlook add-in holds its connection,
    // confirmed when the option asks for it, then the program's exit order.
    void CloseProgram();

    void imgClose_Click();
    // The action bar: 1 chat, 2 Outbox, 3 group chat, 4 settings.
    void imgFlyOver_Click(int Index);
    // The pointer on hot spot Index shows its coloured picture.
    void lblFlyOver_MouseMove(int Index);
    // The watch hides the picture once the pointer (window pixels) has left the bar.
    void tmrFlyWatch_Timer();
    void FlyWatchAt(const QPoint &pointer);
    // The index of the fly-over picture shown, "" when none.
    QString FlyOverTag() const { return mFlyOverTag; }
    QWidget *FlyOverPicture(int Index) const { return imgFlyOver.at(Index - 1); }
    QTimer tmrFlyWatch;
    // Tabs: 1 Users, 2 Reminders, 3 Notes.
    void SelectTab(int tab);
    int SelectedTab() const { return mSelectedTab.toInt(); }
    QWidget *NotesFrame() const { return fraNotes; }
    QWidget *RemindersFrame() const { return fraReminders; }
    // The status line: the local user's status, the picture beside it.
    void SetStatusLabel(const QString &text);
    QString StatusLabel() const;
    // The menu a right-click at pos of the tree's viewport pops up, prepared;
    // realPress false for the context-menu key, which keeps the selection.
    QMenu *TreeMenuFor(const QPoint &pos, bool realPress);
    // The status menu and the help menu, prepared, and where they pop up.
    QMenu *StatusMenuAt(QPoint &globalPos);
    QMenu *HelpMenuAt(QPoint &globalPos);
    // Chat with the selected user, or a message to the selected offline user.
    void OpenSelectedNode();
    // Opens (or finds) the chat window of the user on line at ip, shown,
    // restored and with the focus in its edit box; null for this copy's own
    // address or a user who is gone.
    ChatWindow *ShowUserChat(const QString &ip);
    // The refresh command's part: keep the collapsed groups, rebuild the tree.
    void RefreshTree();

    UserTree &Tree() { return *mUserTree; }
    // The tree control, with every user who came on line in it.
    tvwUsers &TreeControl();
    const FrameLayout &CurrentLayout() const { return mLayout; }
    QString CloseButtonTag() const { return mCloseTag; }
    // The pop-up menus; without them the window pops nothing up.
    QPointer<MainMenus> Menus;

    // "C" marks the real unload.
    QString Tag;
    bool mbolLoading = false;
    // Whether a tray icon is there to bring the window back; without one the
    // window is minimised where it would be hidden.
    // This and SystemResize are fields, not signals: each asks the desktop a
    // question, and the tests stand in for the desktop with answers of their own.
    std::function<bool()> TrayReachable;
    // Hands a resize from the given edges over to the desktop; true when the
    // desktop took it.
    std::function<bool(Qt::Edges)> SystemResize;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AttachFormBorder();
    void RestoreWindowPosition();
    void SaveWindowPosition();
    // The layout; keepPlace leaves the window where it stands.
    void Form_Resize(bool keepPlace = false);
    // True when the key is swallowed.
    bool Form_KeyDown(int key, Qt::KeyboardModifiers shift);
    void hideToTray();

    // The frame: pieces, buttons, labels, tab strip and panes.
    void buildFrame();
    void applyLayout(const FrameLayout &layout);
    void placePanes();
    void loadPanes();
    void popup(QMenu *menu, const QPoint &globalPos);
    void StartOutbox();
    void GroupChatAction();
    bool frameEvent(QObject *watched, QEvent *event);
    // A press on the frame's outermost pixels resizes the window.
    bool frameEdgePress(QObject *watched, const QMouseEvent *mouse);

    AppContext &mCtx;
    const SkinPictures &mPictures;
    tvwUsers *mTvwUsers;
    UserTree *mUserTree;
    FrameLayout mLayout;

    std::array<QLabel *, 3> imgTop{}, imgLeft{}, imgRight{}, imgBottom{};
    QWidget *mInterior = nullptr;
    QLabel *imgClose = nullptr;
    QLabel *imgTitle = nullptr;
    QLabel *txtstatus = nullptr;
    QLabel *imgSep = nullptr;
    QLabel *lblstatus = nullptr;
    QLabel *imgStatus = nullptr;
    QLabel *lblWebLink = nullptr;
    std::array<QLabel *, FrameLayout::kFlyOverCount> lblFlyOver{};
    std::array<QLabel *, FrameLayout::kFlyOverCount> imgFlyOver{};
    // Each picture's offset from its hot spot, twips: "dx,dy".
    std::array<QString, FrameLayout::kFlyOverCount> mFlyOverOffsets;
    QString mFlyOverTag;
    StatusMenuView *mStatusView = nullptr;
    QLabel *lblFlyHelp = nullptr;
    QWidget *picTabBg = nullptr;
    QLabel *imgUser = nullptr;
    QLabel *imgReminder = nullptr;
    QLabel *imgNotes = nullptr;
    QWidget *fraReminders = nullptr;
    QWidget *fraNotes = nullptr;

    QString mCloseTag = QStringLiteral("0");
    QString mSelectedTab = QStringLiteral("1");
    // The Ctrl+F toggle: "1" until a collapse-all, "0" after one.
    QString mExpandAll = QStringLiteral("1");
    bool mPositionLoaded = false;
    bool mTreeLoaded = false;
};
