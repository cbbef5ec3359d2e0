#include "platform/LogOutput.h"
#include "voice/VelvoxChannel.h"
#include "voice/VelvoxServer.h"
#include "voice/clsStart.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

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
    int code = 0;
    {
        clsStart engine;
        VelvoxServer server(channel, engine);
        QObject::connect(&server, &VelvoxServer::channelClosed, &app, &QCoreApplication::quit);
        // The answer to TerminateVoice is written before the program ends.
        QObject::connect(&engine, &clsStart::terminated, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        code = QCoreApplication::exec();
    }
    // Every recording and playback is stopped, sent and closed by now. What
    // is left is the sound library's own engine, which Qt tears down after
    // main returns by disconnecting from the sound server while the
    // library's thread still serves that connection: libpulse now and then
    // aborts there ("Assertion 'p->srb == srb' failed"), and the copy would
    // see its voice engine crash. The program ends here instead; the server
    // sees the connection close as at any other end.
    std::fflush(nullptr);
    std::_Exit(code);
}
