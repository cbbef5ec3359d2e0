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
    void voiceStreamComesFromTheSoundLibrary();
    void missingModuleIsNothingNotACrash();
};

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
