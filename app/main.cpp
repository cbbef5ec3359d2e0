#include "ProgramWindows.h"
#include "TerminationSignals.h"

#include "chat/ChatSubsystem.h"
#include "core/AppContext.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "mainwindow/MainWindowSubsystem.h"
#include "reminders/NotesSubsystem.h"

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
    NotesSubsystem notes(*ctx);
    ctx->setNotesReminders(&notes);
    ChatSubsystem chat(*ctx);
    TransferSubsystem transfer(*ctx);
    ProgramWindows windows(chat, transfer);
    ctx->setWindowFactory(&windows);

    if (!ModCommon::Main(*ctx))
        return 0;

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
