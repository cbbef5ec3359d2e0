#include "platform/DeviceSoundService.h"

#include "support/ScaleCost.h"
#include "support/TestRegistry.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QtTest>

// Notification sounds on a real sound server (the private one of the test
// run): however many times a flood asks for them, each file has one player
// and is heard, and what is kept stays within its bound.
class tst_DeviceSound : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void aFloodOfSoundsKeepsAPlayerAFile_data();
    void aFloodOfSoundsKeepsAPlayerAFile();
    void playersPastTheBoundGoOnceIdle();
};

namespace {

QString shipped(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

void tst_DeviceSound::init()
{
    if (qEnvironmentVariableIsEmpty("VELMORA_PULSE_DIR") || QMediaDevices::audioOutputs().isEmpty())
        QSKIP("no private sound server (pulseaudio) for this run");
}

void tst_DeviceSound::aFloodOfSoundsKeepsAPlayerAFile_data()
{
    ScaleCost::addSizeRows("requests");
}

void tst_DeviceSound::aFloodOfSoundsKeepsAPlayerAFile()
{
    QFETCH(int, requests);
    const QStringList files = {shipped("Message.wav"), shipped("Login.wav"), shipped("Logout.wav")};
    DeviceSoundService sound;
    for (int i = 0; i < requests; ++i)
        sound.play(files.at(i % files.size()));
    // Each file asked for is on its way to the loudspeaker, once.
    const int heard = std::min<int>(requests, files.size());
    QCOMPARE(sound.players(), heard);
    QCOMPARE(sound.playing(), heard);
    QTRY_COMPARE_WITH_TIMEOUT(sound.playing(), 0, 10000);
    // Once it has played out, the next request plays it again.
    sound.play(files.first());
    QCOMPARE(sound.playing(), 1);
    QCOMPARE(sound.players(), heard);

    DeviceSoundService hundred;
    for (int i = 0; i < 100; ++i)
        hundred.play(files.at(i % files.size()));
    const double atSize =
        ScaleCost::nsPerEvent(1000, [&](int i) { sound.play(files.at(i % files.size())); });
    const double at100 =
        ScaleCost::nsPerEvent(1000, [&](int i) { hundred.play(files.at(i % files.size())); });
    QVERIFY(sound.players() <= files.size());
    QVERIFY2(ScaleCost::flat(atSize, at100), ScaleCost::told(atSize, at100, requests));
}

void tst_DeviceSound::playersPastTheBoundGoOnceIdle()
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < DeviceSoundService::kMaxPlayers + 4; ++i) {
        files << dir.filePath(QStringLiteral("sound%1.wav").arg(i));
        QVERIFY(QFile::copy(shipped("Message.wav"), files.last()));
    }
    DeviceSoundService sound;
    for (const QString &file : std::as_const(files))
        sound.play(file);
    // Past the bound, a new sound is not heard over those still playing.
    QCOMPARE(sound.players(), DeviceSoundService::kMaxPlayers);
    QCOMPARE(sound.playing(), DeviceSoundService::kMaxPlayers);
    QTRY_COMPARE_WITH_TIMEOUT(sound.playing(), 0, 10000);
    // Once they are idle, they make room.
    sound.play(files.last());
    QCOMPARE(sound.players(), 1);
    QCOMPARE(sound.playing(), 1);
}

VELMORA_TEST(tst_DeviceSound)
#include "tst_DeviceSound.moc"
