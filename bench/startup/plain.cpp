// A plain Qt program: binds its UDP socket, sends one log-in record to the
// broadcast address once it is bound, and shows a main window of the same
// size as velmora's. What a program of this kind needs at least to start.
#include <QApplication>
#include <QMainWindow>
#include <QUdpSocket>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QUdpSocket socket;
    const QHostAddress bind(qEnvironmentVariable("VELMORA_BIND_ADDRESS"));
    const QHostAddress broadcast(qEnvironmentVariable("VELMORA_BROADCAST"));
    if (socket.bind(bind, 7000)) {
        const QByteArray record = QByteArray("LGN\x81PLAIN\x81") + bind.toString().toLatin1() +
                                  "\x81PLAIN\x81Plain\x81SALES\x81\x81Male\x81\x81";
        socket.writeDatagram(record, broadcast, 7000);
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Plain"));
    window.resize(260, 520);
    window.show();
    return QApplication::exec();
}
