#include "Greetings/GreetingCommandLine.h"
#include "Greetings/GreetingSlot.h"
#include "Greetings/frmGreeting.h"

#include <QApplication>
#include <QScreen>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Shimra"));

    // The notice is one argument as the main program passes it; should a
    // caller split it, the parts are joined back as a command line would be.
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    const std::optional<QString> notice = GreetingCommandLine::NoticeText(commandLine);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!notice || !screen)
        return 0;

    frmGreeting form(*notice);
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&form, &frmGreeting::Unloaded, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    const GreetingSlot place(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    form.Load(screen->availableGeometry(), place.index());
    return QApplication::exec();
}
