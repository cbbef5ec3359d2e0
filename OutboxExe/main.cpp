#include "OutboxExe/OutboxCommandLine.h"
#include "OutboxExe/OutboxContext.h"
#include "OutboxExe/frmOutbox.h"
#include "platform/AppPaths.h"
#include "platform/DesignFont.h"
#include "platform/FileWriteQueue.h"
#include "platform/Launcher.h"
#include "platform/LogOutput.h"
#include "platform/MessageBoxPrompt.h"
#include "platform/SettingsStore.h"

#include <QApplication>

int main(int argc, char **argv)
{
    LogOutput::Install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Outbox"));
    DesignFont::Install();

    // The fields travel as one argument; should a caller split them, they are
    // joined back as a command line would be. A bad one ends Outbox silently.
    const std::optional<OutboxCommandLine::Fields> fields =
        OutboxCommandLine::Parse(QApplication::arguments().mid(1).join(QLatin1Char(' ')));
    if (!fields)
        return 0;

    SettingsStore settings(AppPaths::fromEnvironment().configFile);
    // The settings file is Velmora's too: while another program holds it,
    // the window goes on and its places are written once it is free (or
    // kept beside it when Outbox ends first).
    FileWriteQueue writes;
    settings.setWriter(&writes);
    MessageBoxPrompt prompt;
    DesktopLauncher launcher;
    OutboxContext ctx{fields->dataFolder, fields->displayName, settings, prompt, launcher};
    frmOutbox form(ctx);
    QApplication::setWindowIcon(form.windowIcon());
    form.Load();
    form.show();
    const int status = QApplication::exec();
    writes.finish(FileWriteQueue::kExitWait);
    return status;
}
