/*
 * Checks the about box. Its system-information button starts the program stored under the Options
 * key through the recording launcher; when the key is missing or empty, the button shows a notice
 * instead. Clicking the two link labels opens two different https pages, and Escape closes and
 * destroys the box.
 */
#include "settings/frmAbout.h"

#include "SettingsTestCopy.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The about box: the system information program and the web links.
class tst_AboutBox : public QObject
{
    Q_OBJECT
private slots:
    void systemInformation_data();
    void systemInformation();
    void linksOpenTheWebPages();
};

void tst_AboutBox::systemInformation_data()
{
    QTest::addColumn<QString>("configured"); // "<none>": the key is missing
    QTest::addColumn<bool>("starts");

    QTest::newRow("not configured") << "<none>" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("configured") << "/usr/bin/sysinfo-viewer" << true;
}

void tst_AboutBox::systemInformation()
{
    QFETCH(QString, configured);
    QFETCH(bool, starts);
    SettingsTestCopy copy;
    if (configured != QLatin1String("<none>"))
        copy.ctx().settings().SaveSetting(QStringLiteral("Options"), frmAbout::SystemInfoKey(),
                                          configured);
    frmAbout about(copy.ctx());
    QCOMPARE(about.windowTitle(), QStringLiteral("About Velmora"));
    QVERIFY(about.lblVersion->text().startsWith(QStringLiteral("Version ")));
    about.cmdSysInfo->click();

    QCOMPARE(copy.launcher().started.size(), starts ? 1 : 0);
    if (starts) {
        QCOMPARE(copy.launcher().started.at(0).program, configured);
        QCOMPARE(copy.prompt().shown().size(), 0);
    } else {
        QCOMPARE(copy.prompt().texts(),
                 QStringList{"System Information Is Unavailable At This Time"});
        QCOMPARE(copy.prompt().shown().at(0).icon, PromptService::Icon::None);
        QCOMPARE(copy.prompt().shown().at(0).title, QStringLiteral("Velmora"));
    }
}

void tst_AboutBox::linksOpenTheWebPages()
{
    SettingsTestCopy copy;
    // Made with new rather than on the stack, since the last check waits for Escape to destroy it.
    auto *about = new frmAbout(copy.ctx());
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QVERIFY(about->lblWarn->text().contains(QChar(169)));
    QTest::mouseClick(about->lblLink, Qt::LeftButton);
    QTest::mouseClick(about->lblWarn, Qt::LeftButton);
    QCOMPARE(copy.launcher().opened.size(), 2);
    for (const QUrl &url : copy.launcher().opened)
        QCOMPARE(url.scheme(), QStringLiteral("https"));
    // Each label opens its own page, not the same page twice.
    QVERIFY(copy.launcher().opened.at(0) != copy.launcher().opened.at(1));

    // The QPointer becomes null once the box is destroyed, so the wait passes only if Escape both
    // closes and deletes it.
    QPointer<frmAbout> alive(about);
    QTest::keyClick(about, Qt::Key_Escape);
    QTRY_VERIFY(!alive);
}

VELMORA_TEST(tst_AboutBox)
#include "tst_AboutBox.moc"
