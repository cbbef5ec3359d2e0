/*
 * Holds the voice socket and the sound stream, and sends recorded chunks over that socket.
 * TimerWatch, a 100 ms one-shot, calls StartSendingVoice, which starts recording only when there
 * is a microphone and both devices are free and idle. Each chunk goes out whole without blocking;
 * otherwise the socket is closed and every later chunk fails.
 */
#include "voice/frmVoice.h"
#include "voice/VoiceLog.h"

#include <sys/socket.h>
#include <unistd.h>

frmVoice::frmVoice()
{
    TimerWatch.setInterval(100);
    TimerWatch.setSingleShot(true);
    connect(&TimerWatch, &QTimer::timeout, this, &frmVoice::TimerWatch_Timer);
    Form_Load();
}

frmVoice::~frmVoice()
{
    // Closes the socket the form still holds.
    setSocketHandle(-1);
}

void frmVoice::Form_Load()
{
    auto *stream = new WaveStream(this);
    // If the codec cannot be set up, wStream stays null and every later start is ignored.
    if (!stream->InitACMCodec(WaveStreamCodec::kFormatGsm610, 0.2)) {
        delete stream;
        return;
    }
    wStream = stream;
}

void frmVoice::setSocketHandle(int fd)
{
    if (SocketHandle >= 0)
        ::close(SocketHandle);
    SocketHandle = fd;
}

void frmVoice::TimerWatch_Timer()
{
    TimerWatch.stop();
    StartSendingVoice();
}

void frmVoice::StartSendingVoice()
{
    if (!wStream)
        return;
    if (!wStream->HasMicrophone()) {
        qCWarning(lcVoice, "no sound input device; recording not started");
        return;
    }
    // Busy devices, or a stream already recording or playing, leave things as they are.
    if (!wStream->RecDeviceFree() || !wStream->PlayDeviceFree() || wStream->Recording() ||
        wStream->Playing())
        return;
    // The flag goes up before RecordWave and down again when it cannot open the input.
    wStream->setRecording(true);
    if (!wStream->RecordWave(0, [this](const QByteArray &chunk) { return sendChunk(chunk); })) {
        wStream->setRecording(false);
        qCWarning(lcVoice, "the sound input could not be opened; recording not started");
    }
}

bool frmVoice::sendChunk(const QByteArray &chunk)
{
    if (SocketHandle < 0)
        return false;
    // Velmora reads this connection; a peer that cannot take a whole chunk
    // now has gone or stalled, and a part-chunk would break the stream, so
    // the engine lets its copy go.
    const ssize_t n =
        ::send(SocketHandle, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    // A partial send counts as a failure too.
    if (n == chunk.size())
        return true;
    setSocketHandle(-1);
    return false;
}
