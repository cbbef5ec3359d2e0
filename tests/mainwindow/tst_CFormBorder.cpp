#include "widgets/CFormBorder.h"
#include "widgets/SystemMenu.h"

#include "support/TestRegistry.h"

#include <QMenu>
#include <QtTest>

// The window-frame class: each property reads back what was written, the
// window keeps its place, and the system menu follows the item rules.
class tst_CFormBorder : public QObject
{
    Q_OBJECT
private slots:
    void propertiesRoundTrip_data();
    void propertiesRoundTrip();
    void systemMenuItems();
    void onlyWindowsBecomeClients();
    void windowMadeOnceWithItsBorder();
};

namespace {

using Getter = bool (CFormBorder::*)() const;
using Setter = void (CFormBorder::*)(bool);

struct Property
{
    Getter get;
    Setter set;
};

// Calls back at each change of a window's native handle.
class WinIdWatch : public QObject
{
public:
    explicit WinIdWatch(std::function<void()> changed)
        : mChanged(std::move(changed))
    {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WinIdChange)
            mChanged();
        return false;
    }

private:
    std::function<void()> mChanged;
};

} // namespace

Q_DECLARE_METATYPE(Property)

void tst_CFormBorder::propertiesRoundTrip_data()
{
    QTest::addColumn<Property>("property");
    QTest::addColumn<bool>("initially");
    QTest::newRow("Titlebar") << Property{&CFormBorder::Titlebar, &CFormBorder::setTitlebar}
                              << true;
    QTest::newRow("TopMost") << Property{&CFormBorder::TopMost, &CFormBorder::setTopMost} << false;
    QTest::newRow("ToolWindow") << Property{&CFormBorder::ToolWindow, &CFormBorder::setToolWindow}
                                << false;
    QTest::newRow("MinButton") << Property{&CFormBorder::MinButton, &CFormBorder::setMinButton}
                               << true;
    QTest::newRow("MaxButton") << Property{&CFormBorder::MaxButton, &CFormBorder::setMaxButton}
                               << true;
    QTest::newRow("WhatsThisButton")
        << Property{&CFormBorder::WhatsThisButton, &CFormBorder::setWhatsThisButton} << false;
    QTest::newRow("Sizeable") << Property{&CFormBorder::Sizeable, &CFormBorder::setSizeable}
                              << true;
    QTest::newRow("ShowInTaskbar")
        << Property{&CFormBorder::ShowInTaskbar, &CFormBorder::setShowInTaskbar} << true;
}

void tst_CFormBorder::propertiesRoundTrip()
{
    QFETCH(Property, property);
    QFETCH(bool, initially);
    QWidget window;
    window.setGeometry(50, 60, 300, 200);
    window.show();
    CFormBorder border;
    border.setClient(&window);
    QCOMPARE((border.*property.get)(), initially);
    (border.*property.set)(!initially);
    QCOMPARE((border.*property.get)(), !initially);
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), QRect(50, 60, 300, 200));
    // A new object on the same window sees the change: it lives in the window.
    CFormBorder later;
    later.setClient(&window);
    QCOMPARE((later.*property.get)(), !initially);
    (later.*property.set)(initially);
    QCOMPARE((later.*property.get)(), initially);
    QCOMPARE(window.geometry(), QRect(50, 60, 300, 200));
}

void tst_CFormBorder::systemMenuItems()
{
    QWidget window;
    CFormBorder border;
    border.setClient(&window);
    const SystemMenu *menu = SystemMenu::of(&window);
    auto commands = [&] {
        QList<int> out;
        for (const SystemMenu::Item &item : menu->items)
            out << item.command;
        return out;
    };

    // Disabled twice: the second call finds the item by its cleared number.
    border.EnableMenuItem(SystemMenu::Move, false);
    border.EnableMenuItem(SystemMenu::Move, false);
    QCOMPARE(menu->items.at(1).command, SystemMenu::Move & ~0x8000);
    QCOMPARE(menu->items.at(1).state, 1);
    QVERIFY(!border.Moveable());
    border.EnableMenuItem(SystemMenu::Move, true);
    QCOMPARE(menu->items.at(1).command, int(SystemMenu::Move));
    QCOMPARE(menu->items.at(1).state, 0);
    QVERIFY(border.Moveable());

    // Switching the maximise button off greys its item.
    border.setMaxButton(false);
    QCOMPARE(menu->items.at(4).state, 1);

    // Close goes with the separator above it. Minimise takes its button
    // along, which greys the item under its cleared number first, so the
    // removal by the plain number then finds nothing and the grey item stays.
    border.RemoveMenuItem(SystemMenu::Close);
    border.RemoveMenuItem(SystemMenu::Minimize);
    QCOMPARE(commands(),
             (QList<int>{SystemMenu::Restore, SystemMenu::Move, SystemMenu::Size,
                         SystemMenu::Minimize & ~0x8000, SystemMenu::Maximize & ~0x8000}));
    QVERIFY(!border.MinButton());
    border.RemoveMenuItem(SystemMenu::Move);
    QVERIFY(border.Moveable()); // no move item at all

    QMenu *popup = menu->buildMenu(&window);
    QCOMPARE(popup->actions().size(), 4);
    QVERIFY(popup->actions().at(1)->isEnabled());
    QVERIFY(!popup->actions().at(2)->isEnabled());
    delete popup;
}

void tst_CFormBorder::onlyWindowsBecomeClients()
{
    QWidget window;
    QWidget child(&window);
    QObject notAWindow;
    CFormBorder border;
    QCOMPARE(border.hWnd(), WId(0));
    border.setClient(&window);
    QVERIFY(border.hWnd() != 0);
    border.setClient(&child);
    QCOMPARE(border.hWnd(), WId(0));
    QCOMPARE(border.Client(), &window);
    border.setClient(&notAWindow);
    QCOMPARE(border.hWnd(), WId(0));
    QVERIFY(!border.Titlebar()); // works on no window
}

// A window given its border before it is shown is made once, as it will be
// shown (making it is most of what showing a window costs), and the handle is
// always the window's own.
void tst_CFormBorder::windowMadeOnceWithItsBorder()
{
    QWidget window;
    int made = 0;
    WinIdWatch watch([&] {
        if (window.internalWinId() != 0)
            ++made;
    });
    window.installEventFilter(&watch);
    CFormBorder border;
    border.setClient(&window);
    border.setTitlebar(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(made, 1);
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(border.hWnd(), window.winId());
    // A later change makes the window anew; the handle follows it.
    border.setTitlebar(true);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(made, 2);
    QCOMPARE(border.hWnd(), window.winId());
}

VELMORA_TEST(tst_CFormBorder)
#include "tst_CFormBorder.moc"
