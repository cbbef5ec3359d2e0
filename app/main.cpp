#include "ProgramWindows.h"
#include "TerminationSignals.h"

#include "chat/ChatSubsystem.h"
#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "mainwindow/MainWindowSubsystem.h"
#include "platform/SessionControl.h"
#include "reminders/ReminderSubsystem.h"
#include "voice/VelvoxClient.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    TerminationSignals::block();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setQuitOnLastWindowClosed(false);

    auto ctx = AppContext::fromEnvironment(QApplication::arguments());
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
    TerminationSignals signals_;
    QObject::connect(&signals_, &TerminationSignals::terminationRequested, &core,
                     &frmStart::Form_Unload);
    // The session's end runs the same exit order.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &core, &frmStart::Form_Unload);

    const int rc = QApplication::exec();
    ctx->setWindowFactory(nullptr);
    ctx->setNotesReminders(nullptr);
    ctx->setMainWindow(nullptr);
    return rc;
}
