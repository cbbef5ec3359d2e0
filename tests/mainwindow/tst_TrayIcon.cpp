#include "MainWindowCopy.h"

#include "core/WindowRegistry.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/TrayIcon.h"
#include "transfer/frmSend.h"

#include "support/TestRegistry.h"

#include <QDialog>
#include <QMenu>
#include <QtTest>

// The notification-area icon: its blink while item transfers are open, and
// what its double-click and right click bring up.
class tst_TrayIcon : public QObject
{
    Q_OBJECT
private slots:
    void blinkRunsWhileAnyTransferWindowIsOpen();
    void doubleClickBringsTransferWindowsAndMainWindowForward();
    void rightClickPopsTheMainMenuUnlessADialogIsModal();
};

void tst_TrayIcon::blinkRunsWhileAnyTransferWindowIsOpen()
{
    MainWindowCopy copy;
    TrayIcon &tray = copy.main().tray();
    QVERIFY(!tray.isBlinking());

    // Two files on their way to the same receiver.
    auto *first = new frmSend(copy.ctx());
    auto *second = new frmSend(copy.ctx());
    first->mHost = second->mHost = "127.0.0.9";
    QCOMPARE(copy.ctx().PopWindows.count(), 2);
    QVERIFY(tray.isBlinking());

    delete second;
    QVERIFY2(tray.isBlinking(), "one transfer is still open");
    tray.tmrTray_Timer();
    QCOMPARE(tray.PictureKey, QString("NETON"));

    delete first;
    QVERIFY(!tray.isBlinking());
    QCOMPARE(tray.PictureKey, QString("NETOFF"));
    QCOMPARE(tray.Tag, QString("OFF"));
}

void tst_TrayIcon::doubleClickBringsTransferWindowsAndMainWindowForward()
{
    MainWindowCopy copy;
    frmUsers &main = copy.window();
    main.hide();
    QWidget one;
    QWidget two;
    one.resize(200, 90);
    two.resize(200, 60);
    const QString k1 = WindowRegistry::AddPopWindow(copy.ctx(), &one);
    const QString k2 = WindowRegistry::AddPopWindow(copy.ctx(), &two);
    two.show(); // the user left the first one hidden

    copy.main().mTray_LButtonDblClick();
    QVERIFY(one.isVisible());
    QVERIFY(two.isVisible());
    // 200 twips from the left edge, one below the other from the top.
    QCOMPARE(one.pos(), QPoint(13, 0));
    QCOMPARE(two.pos(), QPoint(13, one.frameGeometry().height()));
    QVERIFY(main.isVisible());
    QVERIFY(!main.isMinimized());

    main.showMinimized();
    WindowRegistry::RemovePopWindow(copy.ctx(), k1);
    WindowRegistry::RemovePopWindow(copy.ctx(), k2);
    copy.main().mTray_LButtonDblClick();
    QVERIFY(!main.isMinimized());
    QVERIFY(main.isVisible());
}

void tst_TrayIcon::rightClickPopsTheMainMenuUnlessADialogIsModal()
{
    MainWindowCopy copy;
    MainMenus &menus = copy.main().menus();
    // The tree's last pop-up left the menu for a group node.
    menus.mnuExit->setVisible(false);
    menus.mnuFilterGroups->setVisible(true);
    menus.mnuOpenTag = "1";

    {
        QDialog modal;
        modal.setModal(true);
        modal.show();
        QTRY_VERIFY(QApplication::activeModalWidget());
        copy.main().mTray_RButtonDown();
        QVERIFY(!menus.mnuOlMsg->isVisible());
    }

    copy.main().mTray_RButtonDown();
    QTRY_VERIFY(menus.mnuOlMsg->isVisible());
    for (QAction *shown : {menus.mnuMakeWinToTop, menus.mnuSep1, menus.mnuSep7, menus.mnuExit})
        QVERIFY(shown->isVisible());
    QVERIFY(!menus.mnuFilterGroups->isVisible());
    QCOMPARE(menus.mnuOlMsg->defaultAction(), menus.mnuOpen);
    menus.mnuOlMsg->hide();

    // Open, from the icon's menu, shows the main window whatever the tree holds.
    copy.window().hide();
    menus.mnuOpen->trigger();
    QVERIFY(copy.window().isVisible());
}

VELMORA_TEST(tst_TrayIcon)
#include "tst_TrayIcon.moc"
