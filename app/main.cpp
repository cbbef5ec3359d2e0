#include "ProgramWindows.h"
#include "StartupTermination.h"

#include "chat/ChatSubsystem.h"
#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "mainwindow/MainWindowSubsystem.h"
#include "platform/HeapTuning.h"
#include "platform/LogOutput.h"
#include "platform/SessionControl.h"
#include "platform/TerminationSignals.h"
#include "reminders/ReminderSubsystem.h"
#include "settings/frmUserOpt.h"
#include "voice/VelvoxClient.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    HeapTuning::KeepWorkingMemory();
    LogOutput::Install();
    TerminationSignals::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Listening starts before anything can show a box: a request that comes
    // during the start-up ends it, whatever the start-up is waiting for.
    TerminationSignals signals_;
    StartupTermination startupEnding;
    QObject::connect(&signals_, &TerminationSignals::terminationRequested, &startupEnding,
                     &StartupTermination::request);

    auto ctx = AppContext::fromEnvironment(QApplication::arguments());
    ctx->CreateUserOpt = frmUserOpt::Create;
    MainWindowSubsystem mainWindow(*ctx);
    ctx->setMainWindow(&mainWindow);
    // The one place that ends the real session (or, in a dry run, only says so).
    const std::unique_ptr<SessionControl> session = MakeSessionControl();
    ReminderSubsystem notes(*ctx, *session);
    ctx->setNotesReminders(&notes);
    ChatSubsystem chat(*ctx);
    TransferSubsystem transfer(*ctx);
    GroupChatSubsystem group(*ctx);
    ProgramWindows windows(chat, transfer, group);
    ctx->setWindowFactory(&windows);
    // Voice chat runs in Velvox, which ships beside this program.
    const QString velvox = ModCommon::JoinPath(ctx->paths.shippedFolder, QStringLiteral("velvox"));
    ctx->CreateVoiceEngine = [velvox] {
        return std::make_unique<VelvoxClient>(velvox);
    };

    if (!ModCommon::Main(*ctx))
        return 0;
    transfer.RemoveStaleParts();

    frmStart &core = *ctx->startForm;
    QObject::connect(&core, &frmStart::programEnded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::disconnect(&signals_, nullptr, &startupEnding, nullptr);
    QObject::connect(&signals_, &TerminationSignals::terminationRequested, &core,
                     &frmStart::Form_Unload);
    // Asked to end while starting: the program has started all the same and
    // now ends in the order of the Exit command.
    if (startupEnding.requested())
        QMetaObject::invokeMethod(&core, &frmStart::Form_Unload, Qt::QueuedConnection);
    // The session's end runs the same exit order.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &core, &frmStart::Form_Unload);

    const int rc = QApplication::exec();
    ctx->setWindowFactory(nullptr);
    ctx->setNotesReminders(nullptr);
    ctx->setMainWindow(nullptr);
    return rc;
}
