#include "platform/LogOutput.h"
#include "voice/VelvoxChannel.h"
#include "voice/VelvoxServer.h"
#include "voice/clsStart.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

int controlChannel(const QStringList &arguments)
{
    const QString option = QString::fromLatin1(VelvoxChannel::kControlFdOption);
    for (const QString &argument : arguments) {
        if (!argument.startsWith(option))
            continue;
        bool number = false;
        const int fd = argument.mid(option.size()).toInt(&number);
        return number && fd > 2 ? fd : -1;
    }
    return -1;
}

} // namespace

// Velvox, the voice engine: records the microphone into the voice connection
// Velmora hands it, driven by calls on a control channel. It lives as long as
// that channel or until TerminateVoice.
int main(int argc, char *argv[])
{
    LogOutput::Install();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velvox"));
    const int channel = controlChannel(QCoreApplication::arguments());
    if (channel < 0) {
        std::fputs("velvox: started without its control channel (--control-fd=N)\n", stderr);
        return 2;
    }
    clsStart engine;
    VelvoxServer server(channel, engine);
    QObject::connect(&server, &VelvoxServer::channelClosed, &app, &QCoreApplication::quit);
    // The answer to TerminateVoice is written before the program ends.
    QObject::connect(&engine, &clsStart::terminated, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return QCoreApplication::exec();
}
