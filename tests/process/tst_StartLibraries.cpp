#include "support/TestRegistry.h"
#include "support/TestTime.h"
#include "support/VelmoraProcess.h"

#include <QtTest>

// The libraries a start does without: mail and calendar items and sound come
// later or never, and each of these (with what it pulls in) costs a start
// milliseconds of mapping and linking before the program's first line runs.
// The program's own code is in the program: a library of ours would cost the
// same, and every call between two of them a lookup.
class tst_StartLibraries : public QObject
{
    Q_OBJECT
private slots:
    void startMapsNoItemOrSoundLibrary();
};

void tst_StartLibraries::startMapsNoItemOrSoundLibrary()
{
    // The dynamic loader lists what it maps before the program runs, and
    // runs nothing of it.
    QProcess loader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    loader.setProcessEnvironment(env);
    loader.start(VelmoraProcess::programPath(), {});
    QVERIFY(loader.waitForFinished(TestTime::program(10000)));
    QCOMPARE(loader.exitCode(), 0);
    const QByteArray mapped = loader.readAllStandardOutput();
    // Qt's widgets are there: the list is the program's.
    QVERIFY(mapped.contains("/libQt6Widgets.so"));
    for (const char *library :
         {"/libgmime-3.0.so", "/libgio-2.0.so", "/libical.so", "/libvelmora_", "/libvelvox_",
          "/libQt6Multimedia.so", "/libpulse.so", "/libgsm.so"})
        QVERIFY2(!mapped.contains(library), library);
}

VELMORA_TEST(tst_StartLibraries)
#include "tst_StartLibraries.moc"
