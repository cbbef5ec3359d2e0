// A plain Qt program: binds its UDP socket, sends one log-in record to the
// broadcast address once it is bound, and shows a main window of the same
// size as velmora's. What a program of this kind needs at least to start.
// With --text the window holds what a messenger's list shows at least (a
// menu bar, a group with one user in a tree, a status line), so its start
// lays out text as velmora's does; without it the window is empty.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeWidget>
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
    if (app.arguments().contains(QStringLiteral("--text"))) {
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
        window.menuBar()->addMenu(QStringLiteral("&Help"));
        auto *tree = new QTreeWidget;
        tree->setHeaderHidden(true);
        auto *group = new QTreeWidgetItem(tree, {QStringLiteral("Sales (1)")});
        new QTreeWidgetItem(group, {QStringLiteral("PLAIN")});
        group->setExpanded(true);
        window.setCentralWidget(tree);
        window.statusBar()->showMessage(QStringLiteral("1 user online"));
    }
    window.show();
    return QApplication::exec();
}
