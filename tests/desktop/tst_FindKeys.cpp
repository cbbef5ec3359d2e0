#include "chat/frmFind.h"
#include "chat/frmHistory.h"

#include "chat/ChatTestCopy.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

// The history's Find window with the keyboard, keys pressed as a person
// presses them: through the X server, to the window that has the focus, with
// the window manager choosing that window after a message box goes.
class tst_FindKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void escClosesFindAfterNotFound();
};

namespace {

bool keysThroughX(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool pressKey(const QString &name)
{
    return keysThroughX({QStringLiteral("key"), name});
}

// The name of the window that has the desktop's keyboard focus.
QString focusedName()
{
    QProcess p;
    p.start(QStringLiteral("xdotool"),
            {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")});
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QMessageBox *shownBox()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

void tst_FindKeys::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed: no keys through the X server");
}

void tst_FindKeys::escClosesFindAfterNotFound()
{
    ChatTestCopy a(2, "alice", "Alice", {}, true);
    QVERIFY(a.started);
    frmHistory *history = a.openHistoryOver(QStringLiteral("needle in the hay\\par"));
    QVERIFY(history);
    // The desktop's focus is on the history, as after the person opened it.
    QTRY_COMPARE(focusedName(), history->windowTitle());
    // Ctrl+F opens Find, where the person types what he looks for.
    QVERIFY(keysThroughX({QStringLiteral("key"), QStringLiteral("ctrl+f")}));
    QTRY_VERIFY(history->findForm() && history->findForm()->isVisible());
    frmFind *find = history->findForm();
    QTRY_COMPARE(focusedName(), find->windowTitle());
    QVERIFY(keysThroughX({QStringLiteral("type"), QStringLiteral("thread")}));
    QTRY_COMPARE(find->txtFind->text(), QStringLiteral("thread"));

    // Enter: Find Next, which finds nothing and says so; Enter again: OK.
    QVERIFY(pressKey(QStringLiteral("Return")));
    QTRY_VERIFY(shownBox());
    QCOMPARE(shownBox()->text(), QStringLiteral("Can't find the given word!"));
    QTRY_COMPARE(focusedName(), shownBox()->windowTitle());
    QVERIFY(pressKey(QStringLiteral("Return")));
    QTRY_VERIFY(!shownBox());
    QVERIFY(find->isVisible());

    // Esc, wherever the desktop put the focus after the box, closes Find.
    const QString focused = focusedName();
    QVERIFY(pressKey(QStringLiteral("Escape")));
    QTRY_VERIFY2(!find->isVisible(),
                 qPrintable(QStringLiteral("the focus is on \"%1\"").arg(focused)));
    QVERIFY(!history->mbolFind);
    QVERIFY(history->isVisible());
}

VELMORA_TEST(tst_FindKeys)
#include "tst_FindKeys.moc"
