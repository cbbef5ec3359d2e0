/*
 * Runs the program's start and exit through ModCommon::Main and the start form's Form_Unload
 * inside a TestCopy sandbox, then checks the files, settings and prompts they leave behind. Most
 * tests use the copy's own context. Others stand for a later start by building a fresh AppContext
 * from the copy's paths, identity and endpoints, and give it a ScriptedPrompt whose shown texts
 * they read afterwards. When Main runs a second time on the same context, startForm and
 * singleInstance are reset first. The read-only home tests skip when ReadOnlyFolder reports that
 * it could not mount.
 */
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "platform/FileWriteQueue.h"
#include "platform/SingleInstance.h"

#include "platform/Autostart.h"
#include "settings/frmUserOpt.h"
#include "support/FakeChatWindow.h"
#include "support/LockHolder.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>

class tst_ProgramStart : public QObject
{
    Q_OBJECT
private slots:
    void themeManifestBytes();
    void themeManifestIsNeverRewritten();
    void autoStartAddIsCaseSensitive_data();
    void autoStartAddIsCaseSensitive();
    void firstStartSetsAutostartAndFirstRunOnce();
    void unreadableSettingsAreReportedAndLeftAlone();
    void exitNoticeGoesToStandardErrorAndIsShownOnceAtNextStart();
    void startupFillsTheLocalUser();
    void secondCopyInTheSameSessionHandsOver();
    void startThatCannotListenReportsALoadError();
    void aHomeThatCannotBeWrittenIsSaidAtOnce_data();
    void aHomeThatCannotBeWrittenIsSaidAtOnce();
    void startRemovesWhatACrashLeftHalfWritten();
    void aHomeTurnedReadOnlyIsSaidAtTheExit();
    void heldSettingsHoldNeitherTheWindowNorTheExit();
};

// Splitting the bytes on LF checks the line endings exactly. Ten lines ending in CR LF give eleven
// pieces, and the last piece is empty. The two startsWith checks pin the indentation of the sixth
// and seventh lines at 10 and 15 spaces.
void tst_ProgramStart::themeManifestBytes()
{
    TestCopy copy;
    ModCommon::WriteThemeManifest(copy.ctx());
    const QString path = ModCommon::ThemeManifestPath(copy.ctx());
    QVERIFY(path.endsWith(QLatin1String("/velmora.exe.manifest")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 11); // ten lines, each ending in CR LF
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i < 10; ++i)
        QVERIFY2(lines.at(i).endsWith('\r'), lines.at(i).constData());
    QCOMPARE(lines.at(0), QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                     "\r"));
    QVERIFY(lines.at(6).startsWith(QByteArray(15, ' ') + "<assemblyIdentity type=\"win32\""));
    QVERIFY(lines.at(5).startsWith(QByteArray(10, ' ') + "<dependentAssembly>"));
    QCOMPARE(lines.at(9), QByteArray("</assembly>\r"));
    // The writer leaves the manifest without owner write permission. The next test uses this to
    // tell a file the writer made from one it must leave alone.
    QVERIFY(!(f.permissions() & QFile::WriteOwner));
}

// A file already at the manifest path, whatever it holds, must keep its bytes and its owner write
// permission after WriteThemeManifest runs.
void tst_ProgramStart::themeManifestIsNeverRewritten()
{
    TestCopy copy;
    const QString path = ModCommon::ThemeManifestPath(copy.ctx());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("mine");
    f.close();
    ModCommon::WriteThemeManifest(copy.ctx());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("mine"));
    QVERIFY(f.permissions() & QFile::WriteOwner);
}

// Each row first adds the entry, then applies the row's mode. Only the exact word "Add" keeps the
// entry, so "add" removes it just as "Remove" does.
void tst_ProgramStart::autoStartAddIsCaseSensitive_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("present");
    QTest::newRow("Add") << "Add" << true;
    QTest::newRow("add") << "add" << false;
    QTest::newRow("Remove") << "Remove" << false;
}

void tst_ProgramStart::autoStartAddIsCaseSensitive()
{
    QFETCH(QString, mode);
    QFETCH(bool, present);
    TestCopy copy;
    // The first call gets a separate copy, so anything that call does to its argument cannot
    // change what the second call receives.
    QString value = QStringLiteral("\"/opt/velmora/velmora\" /m");
    QString first = value;
    ModCommon::SetAutoStart(copy.ctx(), first, QStringLiteral("Add"));
    ModCommon::SetAutoStart(copy.ctx(), value, mode);
    QFile entry(Autostart::entryPath(copy.ctx().paths.autostartFolder));
    QCOMPARE(entry.exists(), present);
    if (present) {
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The command line, with its quoted path and the /m switch, must appear on its own Exec
        // line.
        QVERIFY(entry.readAll().contains("\nExec=\"/opt/velmora/velmora\" /m\n"));
    }
}

void tst_ProgramStart::firstStartSetsAutostartAndFirstRunOnce()
{
    TestCopy copy;
    AppContext &ctx = copy.ctx();
    QVERIFY(ModCommon::Main(ctx));
    // Showing the first-run profile marks the first run done.
    QCOMPARE(ctx.settings().GetSetting("Settings", "FirstRun"), QStringLiteral("Ok"));
    QCOMPARE(ctx.settings().GetSetting("Installation", "Started"), QStringLiteral("1"));
    const QString entry = Autostart::entryPath(ctx.paths.autostartFolder);
    QFile f(entry);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains(" /m\n"));
    f.close();
    ctx.startForm->Form_Unload();
    // The exit stores Previous as 0.
    QCOMPARE(ctx.settings().GetSetting("Previous", "Previous"), QStringLiteral("0"));

    // A later start of the same account leaves the entry the user may have removed alone.
    QFile::remove(entry);
    // Main runs again on the same context, so the form and single-instance guard of the first run
    // are dropped first.
    ctx.startForm.reset();
    ctx.singleInstance.reset();
    QVERIFY(ModCommon::Main(ctx));
    QVERIFY(!QFile::exists(entry));
    ctx.startForm->Form_Unload();
    // A fresh store reads the file from disk, which shows that FirstRun was written and not only
    // held in memory.
    QCOMPARE(SettingsStore(ctx.paths.configFile).GetSetting("Settings", "FirstRun"),
             QStringLiteral("Ok"));
}

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    // An unreadable file gives a marker instead of empty bytes, so a comparison with real content
    // fails visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A chat window whose log cannot be written when the program closes it.
class UnloggableChatWindow : public FakeChatWindow
{
public:
    explicit UnloggableChatWindow(AppContext &ctx)
        : mCtx(ctx)
    {}
    // The failure is reported through the context's prompt during close. The exit test expects
    // that notice on standard error, kept for the next start, and never shown in a box.
    void closeWithTag(const QString &tag) override
    {
        mCtx.prompt().notify(QStringLiteral("Write to log failed : Permission denied"),
                             QStringLiteral("Velmora"), PromptService::Icon::Information);
        FakeChatWindow::closeWithTag(tag);
    }

private:
    AppContext &mCtx;
};

} // namespace

void tst_ProgramStart::unreadableSettingsAreReportedAndLeftAlone()
{
    TestCopy copy;
    const AppContext &probe = copy.ctx();
    const QString ini = probe.paths.configFile;
    // The NUL byte after otherwise valid lines is the only thing wrong with this file. Main must
    // warn once, naming the file, and the exit must not overwrite it.
    const QByteArray content =
        QByteArray("[Options]\nDisplayName=Ann\n[Installation]\nStarted=1\n") + QByteArray(1, '\0');
    QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    auto prompt = std::make_unique<ScriptedPrompt>();
    ScriptedPrompt &shown = *prompt;
    QStringList errors;
    // A hand-built context lets errorOutput collect lines, which shows that the exit reports the
    // failed save there and not in a box.
    AppContext ctx(
        probe.paths, probe.identity, probe.endpoints,
        AppServices{.prompt = std::move(prompt), .errorOutput = [&errors](const QString &line) {
                        errors << line;
                    }});
    ctx.CreateUserOpt = frmUserOpt::Create;
    QVERIFY(ModCommon::Main(ctx));
    QCOMPARE(shown.shown().size(), 1);
    QVERIFY2(shown.texts().first().startsWith(QStringLiteral("The settings could not be read (") +
                                              QDir::toNativeSeparators(ini)),
             qPrintable(shown.texts().first()));
    QCOMPARE(shown.shown().first().icon, PromptService::Icon::Warning);

    ctx.startForm->Form_Unload();
    // The unreadable file must still hold exactly what the test wrote, so nothing the session
    // saved replaced it.
    QCOMPARE(contentOf(ini), content);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(
        errors.first().startsWith(QStringLiteral("velmora: The settings could not be saved: ")),
        qPrintable(errors.first()));
}

void tst_ProgramStart::exitNoticeGoesToStandardErrorAndIsShownOnceAtNextStart()
{
    TestCopy copy;
    AppContext &first = copy.ctx();
    QVERIFY(ModCommon::Main(first));
    // The chat window is closed during Form_Unload, which produces the log failure while the
    // program exits.
    first.ChatWindows.add(QStringLiteral("BOB@PC5"), new UnloggableChatWindow(first));
    first.startForm->Form_Unload();

    QCOMPARE(copy.prompt().shown().size(), 0);
    // During the exit nothing is shown. The notice goes to standard error with the "velmora: "
    // prefix.
    QCOMPARE(copy.errorLines(), QStringList{"velmora: Write to log failed : Permission denied"});
    first.startForm.reset();
    first.singleInstance.reset();

    // The next two starts of the program, each reading the settings afresh.
    QList<QStringList> shownAtStart;
    // Two later starts: the first shows the stored notice under a heading, and the second shows
    // nothing. The notice is therefore cleared once it has been shown.
    for (int start = 0; start < 2; ++start) {
        auto prompt = std::make_unique<ScriptedPrompt>();
        ScriptedPrompt &shown = *prompt;
        AppContext next(first.paths, first.identity, first.endpoints,
                        AppServices{.prompt = std::move(prompt)});
        next.CreateUserOpt = frmUserOpt::Create;
        QVERIFY(ModCommon::Main(next));
        shownAtStart << shown.texts();
        next.startForm->Form_Unload();
    }
    QCOMPARE(shownAtStart.at(0), QStringList{"While Velmora was closing last time:\n"
                                             "Write to log failed : Permission denied"});
    QCOMPARE(shownAtStart.at(1), QStringList{});
}

// The local user is built from the logon and host names, which come out in upper case, and from
// the host's address. The user joins the OTHERS department, and the data folder is created.
void tst_ProgramStart::startupFillsTheLocalUser()
{
    TestCopy::Options o;
    o.hostNumber = 4;
    o.logOnName = QStringLiteral("bob");
    o.hostName = QStringLiteral("desk-4");
    TestCopy copy(o);
    AppContext &ctx = copy.ctx();
    QVERIFY(ModCommon::Main(ctx));
    const clsUser &me = *ctx.CurrentUser;
    QCOMPARE(me.Username(), QStringLiteral("BOB"));
    QCOMPARE(me.Hostname(), QStringLiteral("DESK-4"));
    QCOMPARE(me.HostIp, TestNetwork::address(4));
    QCOMPARE(me.GroupName, QStringLiteral("OTHERS"));
    QVERIFY(me.Active);
    QCOMPARE(me.DocumentsFolder, ctx.paths.dataFolder);
    QVERIFY(QDir(ctx.paths.dataFolder).exists());
    QVERIFY(ctx.Users.contains(TestNetwork::address(4)));
    // GroupCounts also holds departments nobody belongs to, with a count of zero, and its first
    // key is ADMINISTRATION.
    QCOMPARE(ctx.GroupCounts.value(QStringLiteral("OTHERS")), 1);
    QCOMPARE(ctx.GroupCounts.value(QStringLiteral("DESPATCH")), 0);
    QCOMPARE(ctx.GroupCounts.keys().first(), QStringLiteral("ADMINISTRATION"));
    QCOMPARE(ctx.MessageSeparator, QString(QChar(0x81)));
    QVERIFY(ctx.SoundFiles[2].endsWith(QLatin1String("/Message.wav")));
    ctx.startForm->Form_Unload();
}

void tst_ProgramStart::secondCopyInTheSameSessionHandsOver()
{
    TestCopy copy;
    QVERIFY(ModCommon::Main(copy.ctx()));
    // A second start of the same user and session finds the socket of the first.
    // It blocks while it waits for the answer, so it runs on a thread of its own.
    bool handedOver = false;
    AppContext &first = copy.ctx();
    QThread *second = QThread::create([&] {
        AppContext later(first.paths, first.identity, first.endpoints);
        // This is true when the later start reached the first copy's socket and handed over to it.
        handedOver = ModCommon::ActivatePreviousInstance(later);
    });
    second->start();
    QVERIFY(QTest::qWaitFor([&] { return second->isFinished(); }, 5000));
    // The thread is deleted only after it has finished, because destroying a QThread that is still
    // running aborts the process.
    delete second;
    QVERIFY(handedOver);
    first.startForm->Form_Unload();
}

void tst_ProgramStart::startThatCannotListenReportsALoadError()
{
    TestCopy copy;
    // The runtime folder is a file, so no later start could ever find this copy.
    AppPaths paths = copy.ctx().paths;
    // A plain file is created beside the real runtime folder and then used as the runtime folder,
    // so the listening socket cannot be placed there.
    QFile blocker(paths.runtimeFolder + QStringLiteral("-file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    paths.runtimeFolder = blocker.fileName();
    auto scripted = std::make_unique<ScriptedPrompt>();
    ScriptedPrompt &prompt = *scripted;
    AppContext ctx(paths, copy.ctx().identity, copy.ctx().endpoints,
                   AppServices{.prompt = std::move(scripted)});
    ctx.CreateUserOpt = frmUserOpt::Create;
    // Main fails, shows exactly one load error titled Velmora, and leaves no start form behind.
    QVERIFY(!ModCommon::Main(ctx));
    QCOMPARE(prompt.shown().size(), 1);
    QVERIFY(prompt.shown().first().text.startsWith(QStringLiteral("Application load error : ")));
    QCOMPARE(prompt.shown().first().title, QStringLiteral("Velmora"));
    QVERIFY(!ctx.startForm);
}

// Another program holds the settings file all through a session (a second
// desk that hangs, a sync tool): the windows that store their places as they
// close never wait for it, nor does the exit past its bound, and what the
// session changed reads as set at the next start, still held.
void tst_ProgramStart::heldSettingsHoldNeitherTheWindowNorTheExit()
{
    TestCopy copy;
    AppContext &ctx = copy.ctx();
    QVERIFY(ModCommon::Main(ctx));
    // Writes queued by the start are settled first, so none of them is still pending when the lock
    // is taken.
    copy.settleWrites();
    LockHolder holder(ctx.paths.configFile);
    QVERIFY(holder.held());
    QElapsedTimer took;
    took.start();
    // Eight saves under the lock must together take less than a second. The store answers with the
    // last value, 103, from what it keeps in memory.
    for (int i = 0; i < 4; ++i) {
        QVERIFY(ctx.settings().SaveSetting("UserForm", "Left", QString::number(100 + i)));
        QVERIFY(ctx.settings().SaveSetting("UserForm", "Top", QString::number(200 + i)));
    }
    QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(ctx.settings().GetSetting("UserForm", "Left"), QStringLiteral("103"));

    took.restart();
    ctx.startForm->Form_Unload();
    // The exit may wait at most FileWriteQueue::kExitWait, plus 3000 ms of slack for slow
    // machines.
    QVERIFY2(took.elapsed() < FileWriteQueue::kExitWait.count() + 3000,
             qPrintable(QString::number(took.elapsed())));
    // The holder is still alive here, so these reads happen while the file is held and must still
    // see the session's values.
    SettingsStore next(ctx.paths.configFile);
    QCOMPARE(next.GetSetting("UserForm", "Left"), QStringLiteral("103"));
    QCOMPARE(next.GetSetting("UserForm", "Top"), QStringLiteral("203"));
    QCOMPARE(next.GetSetting("Previous", "Previous"), QStringLiteral("0"));
}

// The registration and moc include come before the remaining slot definitions. That works because
// the generated code only needs the declarations in the class above.
VELMORA_TEST(tst_ProgramStart)
#include "tst_ProgramStart.moc"

void tst_ProgramStart::aHomeThatCannotBeWrittenIsSaidAtOnce_data()
{
    QTest::addColumn<bool>("fromTheStart");
    QTest::newRow("read-only at start") << true;
    QTest::newRow("remounted read-only during the run") << false;
}

// A home on a disk that is (or becomes) read-only loses all the run writes:
// the user is told on screen once, when the start finds it or at the first
// write that fails, not by a box per write nor only on standard error.
void tst_ProgramStart::aHomeThatCannotBeWrittenIsSaidAtOnce()
{
    QFETCH(bool, fromTheStart);
    TestCopy copy;
    AppContext &ctx = copy.ctx();
    std::unique_ptr<ReadOnlyFolder> readOnly;
    // The home's folders; the session's runtime folder lies elsewhere.
    QStringList home;
    // The home folders are created before any mount, so ReadOnlyFolder has existing folders to
    // make read-only.
    for (const char *folder : {"/home", "/config", "/data"}) {
        home << copy.root() + QLatin1String(folder);
        QVERIFY(QDir().mkpath(home.last()));
    }
    // Mounts the home read-only and returns the reason it was refused, or an empty string on
    // success.
    const auto mountReadOnly = [&] {
        readOnly = std::make_unique<ReadOnlyFolder>(home);
        return readOnly->refused();
    };
    if (fromTheStart) {
        if (const QString refused = mountReadOnly(); !refused.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no read-only mount here: ") + refused));
    }
    QVERIFY(ModCommon::Main(ctx));
    if (!fromTheStart) {
        // Before the mount the start must have shown nothing, so the one box counted later can
        // only come from the failed writes.
        QCOMPARE(copy.prompt().texts(), QStringList());
        if (const QString refused = mountReadOnly(); !refused.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no read-only mount here: ") + refused));
    }
    // Writes of the run: a window's place, twice; each is tried by the file
    // writer and fails.
    QVERIFY(ctx.settings().SaveSetting("UserForm", "Left", "120"));
    // The test waits until the writer has recorded its failure before the second save. The second
    // failure then follows a known first one and must not add another box.
    QTRY_VERIFY(!ctx.settings().writeError().isEmpty());
    QVERIFY(ctx.settings().SaveSetting("UserForm", "Left", "240"));
    copy.settleWrites();
    // The last value is still served from memory even though no write reached the disk.
    QCOMPARE(ctx.settings().GetSetting("UserForm", "Left"), QStringLiteral("240"));

    const QString erofs = QString::fromLocal8Bit(std::strerror(EROFS));
    const QStringList texts = copy.prompt().texts();
    QCOMPARE(texts.size(), 1);
    QCOMPARE(copy.prompt().shown().first().icon, PromptService::Icon::Warning);
    if (fromTheStart) {
        // Joining with ": " plus the error plus a newline, then appending ": " and the error once
        // more, gives each folder its own line. For folders A, B and C with error E, the result is
        // "A: E\nB: E\nC: E".
        const QStringList folders{QFileInfo(ctx.paths.configFile).absolutePath(),
                                  ctx.paths.programFolder, ctx.paths.dataFolder};
        const QString expected =
            QStringLiteral("Velmora cannot write to its folders:\n") +
            folders.join(QStringLiteral(": ") + erofs + QLatin1Char('\n')) + QStringLiteral(": ") +
            erofs +
            QStringLiteral("\nThe users met, settings, reminders and conversation logs "
                           "of this session will not be kept.");
        QCOMPARE(texts.first(), expected);
    } else {
        QVERIFY2(
            texts.first().startsWith(QStringLiteral("Velmora could not write to its files: ")) &&
                texts.first().contains(QDir::toNativeSeparators(ctx.paths.configFile)) &&
                texts.first().contains(erofs) &&
                texts.first().endsWith(
                    QStringLiteral("\nWhat changes from now on may not be kept.")),
            qPrintable(texts.first()));
        // Writable again, the changes kept meanwhile reach the file.
        readOnly.reset();
        QVERIFY(ctx.settings().SaveSetting("UserForm", "Top", "60"));
        QTRY_COMPARE(SettingsStore(ctx.paths.configFile).GetSetting("UserForm", "Left"),
                     QStringLiteral("240"));
        QCOMPARE(copy.prompt().texts().size(), 1);
    }
}

// The home becomes read-only during the run and nothing is written until the
// exit: the notice of the lost settings cannot be kept for the next start, so
// it is said then, in a box that does not hold up the end.
void tst_ProgramStart::aHomeTurnedReadOnlyIsSaidAtTheExit()
{
    TestCopy copy;
    AppContext &ctx = copy.ctx();
    QStringList home;
    for (const char *folder : {"/home", "/config", "/data"}) {
        home << copy.root() + QLatin1String(folder);
        QVERIFY(QDir().mkpath(home.last()));
    }
    QVERIFY(ModCommon::Main(ctx));
    QCOMPARE(copy.prompt().texts(), QStringList());
    ReadOnlyFolder readOnly(home);
    if (!readOnly.refused().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no read-only mount here: ") + readOnly.refused()));

    ctx.startForm->Form_Unload();
    const QStringList texts = copy.prompt().texts();
    // Other notices may be shown at the exit as well, so the test only requires one of them to
    // report the lost settings, with the last box a warning.
    QVERIFY2(std::any_of(texts.cbegin(), texts.cend(),
                         [](const QString &t) {
                             return t.startsWith(
                                 QStringLiteral("The settings could not be saved: "));
                         }),
             qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(copy.prompt().shown().last().icon, PromptService::Icon::Warning);
}

// A crash while a file was written leaves its hidden new file beside it (a
// whole copy of the day's log, for one); the next start removes them, and
// nothing else.
void tst_ProgramStart::startRemovesWhatACrashLeftHalfWritten()
{
    TestCopy copy;
    AppContext &ctx = copy.ctx();
    const QString data = ctx.paths.dataFolder;
    const QString config = QFileInfo(ctx.paths.configFile).absolutePath();
    // The leftovers are hidden copies with a random suffix, found in the config, program and data
    // folders and in data's subfolders. The kept names look similar, but each must survive the
    // start.
    const QStringList leftovers{
        config + "/.Velmora.ini.a1B2c3",       ctx.paths.programFolder + "/.VL004.dat.Zz9Yy8",
        data + "/.ALICE@PC2.q1w2e3",           data + "/Notes/.Lunch.nte.000000",
        data + "/BOB@PC5/.instant.mes.AbCdEf", data + "/logFile/.LOG@20260315.rtf.xYz123"};
    const QStringList kept{data + "/.hidden.notes.backup", data + "/logFile/LOG@20260315.rtf",
                           data + "/Received files/.film.mkv.abcdef"};
    for (const QString &path : leftovers + kept) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    // Main alone must do the cleanup, before any window is used.
    QVERIFY(ModCommon::Main(ctx));
    for (const QString &path : leftovers)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    for (const QString &path : kept)
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
}
