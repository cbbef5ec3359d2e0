#include "support/RecordSink.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/VelmoraProcess.h"

#include <QtTest>

// The libraries a start does without: mail and calendar items and sound come
// later or never, and each of these (with what it pulls in) costs a start
// milliseconds of mapping and linking before the first line runs.
class tst_StartLibraries : public QObject
{
    Q_OBJECT
private slots:
    void startMapsNoItemOrSoundLibrary();
};

void tst_StartLibraries::startMapsNoItemOrSoundLibrary()
{
    RecordSink peer(TestNetwork::hostAddress(52));
    QVERIFY(peer.isBound());
    VelmoraProcess copy(TestNetwork::address(51), TestNetwork::address(52));
    QVERIFY(copy.start({QStringLiteral("/m")}));
    QVERIFY(peer.waitForCommand(QStringLiteral("LGN"), 10000) >= 0);

    QFile maps(QStringLiteral("/proc/%1/maps").arg(copy.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // The program's own library is there: the list is the program's.
    QVERIFY(mapped.contains("/libvelmora_core.so"));
    for (const char *library : {"/libgmime-3.0.so", "/libgio-2.0.so", "/libical.so",
                                "/libvelmora_mail.so", "/libvelmora_calendar.so"})
        QVERIFY2(!mapped.contains(library), library);
}

VELMORA_TEST(tst_StartLibraries)
#include "tst_StartLibraries.moc"
