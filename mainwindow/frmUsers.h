#pragma once

#include "mainwindow/FrameLayout.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class AppContext;
class QLabel;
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
    void imgFlyOver_Click(int Index);
    // Chat with the selected user, or a message to the selected offline user.
    void OpenSelectedNode();
    // The refresh command's part: keep the collapsed groups, rebuild the tree.
    void RefreshTree();

    UserTree &Tree() { return *mUserTree; }
    tvwUsers &TreeControl() { return *mTvwUsers; }
    const FrameLayout &CurrentLayout() const { return mLayout; }
    QString CloseButtonTag() const { return mCloseTag; }

    // "C" marks the real unload.
    QString Tag;
    bool mbolLoading = false;
    // Whether a tray icon is there to bring the window back; without one the
    // window is minimised where it would be hidden.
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
    void SelectTab(int tab);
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
