#include "platform/OnDemandLibrary.h"
#include "platform/OnDemandSound.h"
#include "support/TestRegistry.h"

#include <QtTest>

// This program does not link the sound library, as the main program does
// not: what it gets comes from the library found beside its own.
class tst_OnDemandLibrary : public QObject
{
    Q_OBJECT
private slots:
    // First: it needs the sound library not yet loaded in this program.
    void soundAskedForEarlyLoadsTheLibraryBesideTheWindow();
    void voiceStreamComesFromTheSoundLibrary();
    void missingModuleIsNothingNotACrash();
};

namespace {

bool soundLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libvelmora_sound.so");
}

} // namespace

// A log-in sound in the first second after the start: the window's thread
// hands it on and goes on; the library comes in on another thread, and the
// outputs are there once it has.
void tst_OnDemandLibrary::soundAskedForEarlyLoadsTheLibraryBesideTheWindow()
{
    QVERIFY(!soundLibraryMapped());
    OnDemandSoundService sound;
    sound.play(QStringLiteral("/nonexistent/Login.wav"));
    // Loading takes milliseconds; play has returned long before.
    QVERIFY(!soundLibraryMapped());
    QTRY_VERIFY_WITH_TIMEOUT(soundLibraryMapped(), 10000);
    // Asked now, the service is made from the library already in.
    sound.hasOutputDevice();
    QVERIFY(soundLibraryMapped());
}

void tst_OnDemandLibrary::voiceStreamComesFromTheSoundLibrary()
{
    const std::unique_ptr<VoiceStream> stream = OnDemandSound::MakeVoiceStream();
    QVERIFY(stream);
    QCOMPARE(stream->metaObject()->className(), "WaveStream");
    // GSM 6.10 in WAV49 framing: 0.2 s is five blocks of 65 bytes.
    QVERIFY(stream->InitACMCodec(49, 0.2));
    QCOMPARE(stream->waveChunkSize(), 325);
    // And a second one is made by the library already loaded.
    QVERIFY(OnDemandSound::MakeVoiceStream());
}

void tst_OnDemandLibrary::missingModuleIsNothingNotACrash()
{
    static const int anchor = 0;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot load"));
    QVERIFY(!OnDemandLibrary::resolve("velmora_no_such_module", "velmora_no_such_entry", &anchor));
}

VELMORA_TEST(tst_OnDemandLibrary)
#include "tst_OnDemandLibrary.moc"
