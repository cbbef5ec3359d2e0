// A copy of the program as far as the start-up notes go: ticks "Popup at
// startup." on count notes of its own, one after the other, in the settings
// file it is given. Two of these at once are two desks on one home.
//
//     note_startup_writer SETTINGS_FILE NAME COUNT
//
// The notes are NAME-0.nte, NAME-1.nte and so on.

#include "platform/SettingsStore.h"
#include "reminders/NoteStartup.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    SettingsStore store(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("/notes/%1-%2.nte").arg(name).arg(i);
        if (!NoteStartup::ModifyNoteSettings(store, path, QString(), true)) {
            std::fprintf(stderr, "%s\n", qPrintable(store.writeError()));
            return 1;
        }
    }
    return 0;
}
