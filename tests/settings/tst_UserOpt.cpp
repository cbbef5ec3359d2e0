/*
 * Tests how frmUserOpt's Form_Load reads each option from the settings store. It also checks which
 * edits mark which page and enable Apply, that Cancel restores the loaded values, how
 * RefreshGroups fills the department list, and CenterForm. Each test gets a TestCopy whose current
 * user has the data folder as documents folder. load() writes "Section/Key=value" entries into the
 * store, then builds and loads a new form. snapshot() reduces the form to one "shown|tag" text per
 * aspect, so each data row checks only the aspects it names.
 */
#include "settings/frmUserOpt.h"

#include "support/TestCopy.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

// The options as start-up loads them from the settings store, the marks of
// changed pages, Cancel and the department list.
class tst_UserOpt : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadsEachOption_data();
    void loadsEachOption();
    void editsMarkTheirPage_data();
    void editsMarkTheirPage();
    void cancelRestoresCommittedValues();
    void refreshGroupsSelectsCommittedGroup_data();
    void refreshGroupsSelectsCommittedGroup();
    void centerFormCentresOnScreen();

private:
    QString expand(QString text) const;
    void store(const QStringList &settings);
    frmUserOpt &load(const QStringList &settings = {});
    std::unique_ptr<TestCopy> mCopy;
    // Owned here and reset before the copy in cleanup, because it was built from the copy's
    // context.
    std::unique_ptr<frmUserOpt> mOpt;
};

namespace {
QString joined(const TextBox &box)
{
    // Gives the box's shown text and its tag joined by '|'. An empty box with an empty tag gives
    // "|".
    return box.Text + QLatin1Char('|') + box.Tag;
}

// What the rest of the program and the dialog see, one text per aspect.
QMap<QString, QString> snapshot(const frmUserOpt &o)
{
    QMap<QString, QString> s;
    s[QStringLiteral("TempFolder")] = joined(o.txtTempFolder);
    s[QStringLiteral("DispName")] = joined(o.txtDispName);
    s[QStringLiteral("Gender")] = o.cboGender.Text + QLatin1Char('|') + o.cboGender.Tag;
    s[QStringLiteral("Group")] = o.cboGrps.Tag;
    s[QStringLiteral("PlugIn")] =
        QString::number(o.chkPlugIn.Value) + QLatin1Char('|') + o.chkPlugIn.Tag;
    // Selected options as 0/1, "on" or "off" for enabled, the committed choice.
    s[QStringLiteral("Toolbar")] =
        QStringLiteral("%1%2 %3|%4")
            .arg(int(o.optPlugin[0].Value))
            .arg(int(o.optPlugin[1].Value))
            .arg(o.optPlugin[0].Enabled && o.optPlugin[1].Enabled ? "on" : "off")
            .arg(o.fraPlugInOpt.Tag);
    QString values, tags;
    // Produces one digit per option box for values and one character run per tag. The first start
    // gives "110111|110111".
    for (const CheckBox &box : o.ChkGenOpt) {
        values += QString::number(box.Value);
        tags += box.Tag;
    }
    s[QStringLiteral("GenOpt")] = values + QLatin1Char('|') + tags;
    s[QStringLiteral("LogPath")] = joined(o.txtLogPath);
    s[QStringLiteral("LogExists")] = QFileInfo(o.txtLogPath.Text).isDir() ? "yes" : "no";
    s[QStringLiteral("Idle")] = QString::number(o.chkIdle.Value) + QLatin1Char('|') + o.chkIdle.Tag;
    s[QStringLiteral("IdlePeriod")] = o.cboIdle.Text + QLatin1Char('|') + o.cboIdle.Tag;
    QStringList folders;
    // Covers the six folder boxes, which default to Contacts, Inbox, Calendar, Journal, Note and
    // Task, each followed by its browse button's tag.
    for (int i = 0; i < 6; ++i)
        folders << joined(o.txtOlFolders[i]) + QLatin1Char('=') + o.cmdBrowse[i].Tag;
    s[QStringLiteral("Folders")] = folders.join(QLatin1Char(';'));
    return s;
}
} // namespace

void tst_UserOpt::init()
{
    mCopy = std::make_unique<TestCopy>();
    AppContext &ctx = mCopy->ctx();
    ctx.CurrentUser = std::make_shared<clsUser>();
    ctx.CurrentUser->DocumentsFolder = ctx.paths.dataFolder;
    // Creates the data folder and $ROOT/existing so stored paths can point at a real folder.
    // "$ROOT/gone" is never created.
    QVERIFY(QDir().mkpath(ctx.paths.dataFolder));
    QVERIFY(QDir().mkpath(mCopy->root() + QStringLiteral("/existing")));
}

void tst_UserOpt::cleanup()
{
    mOpt.reset();
    mCopy.reset();
}

QString tst_UserOpt::expand(QString text) const
{
    // Used on stored values and expected values alike, so the same row text works for any copy
    // location.
    return text.replace(QStringLiteral("$DATA"), mCopy->ctx().paths.dataFolder)
        .replace(QStringLiteral("$ROOT"), mCopy->root());
}

// "Section/Key=value" entries into the copy's settings store.
void tst_UserOpt::store(const QStringList &settings)
{
    // Splits at the first '/' and the first '='. For example, "DefFolders/Notes=Mine|ID|extra"
    // gives section DefFolders, key Notes and value "Mine|ID|extra". Later slashes in a path value
    // are untouched because the section comes first.
    for (const QString &entry : settings) {
        const qsizetype slash = entry.indexOf(QLatin1Char('/'));
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        mCopy->ctx().settings().SaveSetting(entry.left(slash),
                                            entry.mid(slash + 1, equals - slash - 1),
                                            expand(entry.mid(equals + 1)));
    }
}

frmUserOpt &tst_UserOpt::load(const QStringList &settings)
{
    // The entries are stored before the form is built, so Form_Load reads them.
    store(settings);
    mOpt = std::make_unique<frmUserOpt>(mCopy->ctx());
    mOpt->Form_Load();
    return *mOpt;
}

void tst_UserOpt::loadsEachOption_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("expected"); // "Aspect=value" of the snapshot

    // Shows the defaults when nothing is stored. After load the log path $DATA/logFile exists as a
    // folder, and the idle period shows 5 with tag 0.
    QTest::newRow("first start") << QStringList{}
                                 << QStringList{
                                        "TempFolder=$DATA|$DATA",
                                        "DispName=|",
                                        "Gender=Male|MALE",
                                        "Group=OTHERS",
                                        "PlugIn=0|0",
                                        "Toolbar=00 off|",
                                        "GenOpt=110111|110111",
                                        "LogPath=$DATA/logFile|$DATA/logFile",
                                        "LogExists=yes",
                                        "Idle=1|1",
                                        "IdlePeriod=5|0",
                                        "Folders=Contacts|=Contacts|;Inbox|=Inbox|;Calendar|="
                                        "Calendar|;Journal|=Journal|;Note|=Note|;Task|=Task|",
                                    };

    // The display name keeps its spaces and the group is upper-cased. The three general option
    // settings change the boxes from 110111 to 011110.
    QTest::newRow("stored values") << QStringList{"Options/TempPath=$ROOT/existing",
                                                  "Options/DisplayName= Ann ",
                                                  "Options/GroupName=sales",
                                                  "Options/LogPath=$ROOT/existing",
                                                  "Options/IdleStatus=0",
                                                  "Options/GenOptExit=0",
                                                  "Options/GenOptAck=1",
                                                  "Options/Startup=true"}
                                   << QStringList{"TempFolder=$ROOT/existing|$ROOT/existing",
                                                  "DispName= Ann | Ann ",
                                                  "Group=SALES",
                                                  "LogPath=$ROOT/existing|$ROOT/existing",
                                                  "Idle=0|0",
                                                  "GenOpt=011110|011110"};

    // Gender matching ignores case, and an unknown or empty value falls back to Male.
    QTest::newRow("gender lower case")
        << QStringList{"Options/Gender=female"} << QStringList{"Gender=Female|FEMALE"};
    QTest::newRow("gender unknown")
        << QStringList{"Options/Gender=f"} << QStringList{"Gender=Male|MALE"};
    QTest::newRow("gender empty") << QStringList{"Options/Gender="}
                                  << QStringList{"Gender=Male|MALE"};
    // An empty stored group gives "Others", while a missing group gives "OTHERS".
    QTest::newRow("group stored empty")
        << QStringList{"Options/GroupName="} << QStringList{"Group=Others"};

    // ToolBar=2 selects the second option, and with no ToolBar the first option is selected with
    // tag 0.
    QTest::newRow("add-in, separate toolbar")
        << QStringList{"Options/PlugIn=1", "Options/ToolBar=2"}
        << QStringList{"PlugIn=1|1", "Toolbar=01 on|2"};
    QTest::newRow("add-in, standard toolbar")
        << QStringList{"Options/PlugIn=1"} << QStringList{"PlugIn=1|1", "Toolbar=10 on|0"};
    // With the add-in off, the toolbar setting is ignored and both options are disabled with an
    // empty tag.
    QTest::newRow("add-in off ignores toolbar")
        << QStringList{"Options/PlugIn=0", "Options/ToolBar=1"}
        << QStringList{"PlugIn=0|0", "Toolbar=00 off|"};
    // A non-numeric value leaves the box at 0 but keeps the text "yes" as its tag. The
    // out-of-range 7 leaves both the value and the tag empty or zero.
    QTest::newRow("add-in garbage")
        << QStringList{"Options/PlugIn=yes"} << QStringList{"PlugIn=0|yes", "Toolbar=00 off|"};
    QTest::newRow("add-in out of range")
        << QStringList{"Options/PlugIn=7"} << QStringList{"PlugIn=0|", "Toolbar=00 off|"};

    // Folders that do not exist, or relative paths, fall back to the data folder and
    // $DATA/logFile.
    QTest::newRow("folders gone") << QStringList{"Options/TempPath=$ROOT/gone",
                                                 "Options/LogPath=$ROOT/gone"}
                                  << QStringList{"TempFolder=$DATA|$DATA",
                                                 "LogPath=$DATA/logFile|$DATA/logFile",
                                                 "LogExists=yes"};
    QTest::newRow("relative folders")
        << QStringList{"Options/TempPath=existing", "Options/LogPath=existing"}
        << QStringList{"TempFolder=$DATA|$DATA", "LogPath=$DATA/logFile|$DATA/logFile"};

    // Values 0 to 3 show 5, 10, 15 and 20 with tag 0 to 3, and a leading space is accepted. Any
    // other value, including negative, non-numeric, empty or too large to parse, falls back to
    // "5|0".
    const QList<std::pair<const char *, const char *>> idle{{"0", "5|0"},
                                                            {"2", "15|2"},
                                                            {"3", "20|3"},
                                                            {"4", "5|0"},
                                                            {"9", "5|0"},
                                                            {"", "5|0"},
                                                            {"-1", "5|0"},
                                                            {"-40", "5|0"},
                                                            {"abc", "5|0"},
                                                            {" 1", "10|1"},
                                                            {"99999999999999999999", "5|0"}};
    // Each row is named after its stored text.
    for (const auto &[stored, shown] : idle)
        QTest::addRow("idle period \"%s\"", stored)
            << QStringList{QStringLiteral("Options/IdlePeriod=") + stored}
            << QStringList{QStringLiteral("IdlePeriod=") + shown};

    // A stored folder is "name|id", and Mails fills the second (Inbox) box. A value without a bar
    // gets an empty id, an empty value empties the box, and a third field is dropped. Calendar and
    // Journal keep their defaults.
    QTest::newRow("outlook folders")
        << QStringList{"DefFolders/Mails=Work|00EF12", "DefFolders/Contacts=NoBar",
                       "DefFolders/Tasks=", "DefFolders/Notes=Mine|ID|extra"}
        << QStringList{"Folders=NoBar|=NoBar|;Work|00EF12=Work|00EF12;Calendar|=Calendar|;"
                       "Journal|=Journal|;Mine|ID=Mine|ID;|=|"};
}

void tst_UserOpt::loadsEachOption()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, expected);
    const QMap<QString, QString> seen = snapshot(load(settings));
    // Only the aspects a row names are compared, and QVERIFY2 prints the name of any aspect the
    // snapshot lacks.
    for (const QString &entry : expected) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        const QString aspect = entry.left(equals);
        QVERIFY2(seen.contains(aspect), qPrintable(aspect));
        QCOMPARE(seen.value(aspect), expand(entry.mid(equals + 1)));
    }
}

void tst_UserOpt::editsMarkTheirPage_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("marked"); // D display, F folders, O other

    QTest::newRow("display name") << "SetDispName"
                                  << "D";
    QTest::newRow("same display name") << "SetDispNameSame"
                                       << "";
    QTest::newRow("typed group") << "SetGroupText"
                                 << "D";
    QTest::newRow("picked committed group") << "PickGroupSame"
                                            << "";
    QTest::newRow("picked other group") << "PickGroupOther"
                                        << "D";
    QTest::newRow("gender") << "PickGender"
                            << "D";
    QTest::newRow("add-in") << "SetPlugIn"
                            << "D";
    QTest::newRow("typed temp folder") << "TypeTempFolder"
                                       << "F";
    QTest::newRow("browsed temp folder") << "TempFolderChosen"
                                         << "F";
    QTest::newRow("cancelled browser") << "TempFolderChosenEmpty"
                                       << "";
    QTest::newRow("option box") << "SetGenOpt"
                                << "O";
    QTest::newRow("option caption") << "lblGenOpt_Click"
                                    << "O";
    QTest::newRow("idle caption") << "Label32_Click"
                                  << "O";
    QTest::newRow("idle period") << "PickIdle"
                                 << "O";
    QTest::newRow("browsed log folder") << "LogFolderChosen"
                                        << "O";
}

void tst_UserOpt::editsMarkTheirPage()
{
    QFETCH(QString, edit);
    QFETCH(QString, marked);
    // Two counted groups let RefreshGroups list a committed group and one other.
    mCopy->ctx().GroupCounts.add(QStringLiteral("OTHERS"), 1);
    mCopy->ctx().GroupCounts.add(QStringLiteral("SALES"), 2);
    frmUserOpt &o = load({"Options/DisplayName=Ann"});
    o.RefreshGroups();
    // The marks and Apply are cleared after loading so that only the single edit below can set
    // them.
    o.fraDispOptions.Tag.clear();
    o.fraFolderOptions.Tag.clear();
    o.fraOtherOpt.Tag.clear();
    o.cmdApply.Enabled = false;
    // The values before the edit are kept to check that clicking a caption flips its box.
    const int box2 = o.ChkGenOpt[2].Value;
    const int idle = o.chkIdle.Value;

    if (edit == "SetDispName")
        o.SetDispName(QStringLiteral("Bob"));
    else if (edit == "SetDispNameSame")
        o.SetDispName(QStringLiteral("Ann"));
    else if (edit == "SetGroupText")
        o.SetGroupText(QStringLiteral("Research"));
    else if (edit == "PickGroupSame")
        o.PickGroup(0);
    else if (edit == "PickGroupOther")
        o.PickGroup(1);
    else if (edit == "PickGender")
        o.PickGender(1);
    else if (edit == "SetPlugIn")
        o.SetPlugIn(1);
    else if (edit == "TypeTempFolder")
        o.TypeTempFolder(QStringLiteral("/tmp/x"));
    else if (edit == "TempFolderChosen")
        o.TempFolderChosen(QStringLiteral("/tmp/x"));
    else if (edit == "TempFolderChosenEmpty")
        o.TempFolderChosen(QString());
    else if (edit == "SetGenOpt")
        o.SetGenOpt(2, 1);
    else if (edit == "lblGenOpt_Click")
        o.lblGenOpt_Click(2);
    else if (edit == "Label32_Click")
        o.Label32_Click();
    else if (edit == "PickIdle")
        o.PickIdle(2);
    else if (edit == "LogFolderChosen")
        o.LogFolderChosen(QStringLiteral("/tmp/logs"));
    else
        QFAIL("unknown edit");

    QString seen;
    if (o.fraDispOptions.Tag == "1")
        seen += 'D';
    if (o.fraFolderOptions.Tag == "1")
        seen += 'F';
    if (o.fraOtherOpt.Tag == "1")
        seen += 'O';
    QCOMPARE(seen, marked);
    // Apply is enabled exactly when some page was marked. Repeating the loaded name or group, or a
    // cancelled browser, marks nothing.
    QCOMPARE(o.cmdApply.Enabled, !marked.isEmpty());
    // A caption toggles the box it labels.
    if (edit == "lblGenOpt_Click")
        QCOMPARE(o.ChkGenOpt[2].Value, 1 - box2);
    if (edit == "Label32_Click")
        QCOMPARE(o.chkIdle.Value, 1 - idle);
    // Turning the add-in on selects and enables the first toolbar option but leaves the toolbar
    // tag empty.
    if (edit == "SetPlugIn")
        QCOMPARE(snapshot(o).value("Toolbar"), QStringLiteral("10 on|"));
}

void tst_UserOpt::cancelRestoresCommittedValues()
{
    mCopy->ctx().GroupCounts.add(QStringLiteral("SALES"), 1);
    frmUserOpt &o = load({"Options/Gender=Female", "Options/DisplayName=Ann",
                          "Options/GroupName=Sales", "Options/PlugIn=1", "Options/ToolBar=1",
                          "Options/GenOptAck=1", "Options/IdlePeriod=2",
                          "Options/TempPath=$ROOT/existing", "DefFolders/Mails=Work|00EF12"});
    int hidden = 0;
    // Counts the calls Cancel makes to hide the dialog.
    o.HideDialog = [&hidden] {
        ++hidden;
    };
    const QMap<QString, QString> committed = snapshot(o);

    o.SetDispName(QStringLiteral("Bob"));
    o.SetGroupText(QStringLiteral("Typed"));
    o.PickGender(0);
    o.SetPlugIn(0);
    o.TypeTempFolder(QStringLiteral("/elsewhere"));
    o.txtOlFolders[1] = TextBox{QStringLiteral("Picked"), QStringLiteral("99")};
    o.txtOlFolders[2].Text = QStringLiteral("Also picked");
    o.lblGenOpt_Click(0);
    o.SetGenOpt(2, 0);
    o.txtLogPath.Text = QStringLiteral("/logs");
    o.lblIdle_Click();
    o.PickIdle(3);
    // Every kind of option is changed, some through handlers and some by writing boxes directly,
    // so the restore is checked against all of them.
    QVERIFY(snapshot(o) != committed);

    o.cmdCancel_Click();

    // Cancel puts every snapshot aspect, including the folder boxes set directly, back to the
    // loaded values and hides the dialog once.
    QCOMPARE(snapshot(o), committed);
    QCOMPARE(hidden, 1);
    // The department is not restored until the list is refilled.
    QCOMPARE(o.cboGrps.Text, QStringLiteral("Typed"));
    o.RefreshGroups();
    QCOMPARE(o.cboGrps.Text, QStringLiteral("Sales"));
}

void tst_UserOpt::refreshGroupsSelectsCommittedGroup_data()
{
    QTest::addColumn<QString>("storedGroup");
    QTest::addColumn<int>("listIndex");
    QTest::addColumn<QString>("text");
    // The stored "others" matches the listed Others at index 1. Research is not counted, so
    // nothing is selected and the text stays.
    QTest::newRow("committed group listed") << "others" << 1 << "Others";
    // Not counted yet (this copy's own announcement has not come back): the
    // box still shows it, so OK keeps it.
    QTest::newRow("committed group missing") << "Research" << -1 << "Research";
}

void tst_UserOpt::refreshGroupsSelectsCommittedGroup()
{
    QFETCH(QString, storedGroup);
    QFETCH(int, listIndex);
    QFETCH(QString, text);
    AppContext &ctx = mCopy->ctx();
    ctx.GroupCounts.add(QStringLiteral("SALES"), 2);
    ctx.GroupCounts.add(QStringLiteral("OTHERS"), 1);
    // Names are shown with the first letter capitalised and the rest in lower case, with each
    // count as the item data, so "hr team" shows as "Hr team".
    ctx.GroupCounts.add(QStringLiteral("hr team"), 0);
    frmUserOpt &o = load({QStringLiteral("Options/GroupName=") + storedGroup});
    // The typed text is replaced by the refresh, which leaves the page unmarked.
    o.SetGroupText(QStringLiteral("left over"));
    o.fraDispOptions.Tag.clear();

    o.RefreshGroups();

    QCOMPARE(o.cboGrps.List, (QStringList{"Sales", "Others", "Hr team"}));
    QCOMPARE(o.cboGrps.ItemData, (QList<int>{2, 1, 0}));
    QCOMPARE(o.cboGrps.ListIndex, listIndex);
    QCOMPARE(o.cboGrps.Text, text);
    QCOMPARE(o.fraDispOptions.Tag, QString());

    o.SetDispName(QStringLiteral("Renamed"));
    o.cmdOk_Click();
    // OK saves the committed group upper-cased, whether or not it was in the list.
    QCOMPARE(ctx.settings().GetSetting("Options", "GroupName"), storedGroup.toUpper());
}

void tst_UserOpt::centerFormCentresOnScreen()
{
    frmUserOpt &o = load();
    QWidget form;
    form.resize(300, 200);
    // Centres the frame on the screen the widget is on. Passing a null form only has to return.
    o.CenterForm(&form);
    const QRect screen = form.screen()->geometry();
    QCOMPARE(form.frameGeometry().center(), screen.center());
    o.CenterForm(nullptr);
}

VELMORA_TEST(tst_UserOpt)
#include "tst_UserOpt.moc"
