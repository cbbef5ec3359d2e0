// The voice side of the chat window: the three voice tools, the invitation's
// answer, the voice connection and the playing of the peer's sound.
#include "chat/frmChat.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/ModSend.h"
#include "core/ModVoice.h"
#include "core/UserDirectory.h"
#include "core/VoiceEngine.h"
#include "platform/VoiceStream.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {

const QString kVoiceTitle = QStringLiteral("Voice chat");
const QString kOn = QStringLiteral("On");
const QString kOff = QStringLiteral("Off");
const QString kEnabled = QStringLiteral("Enabled");
const QString kDisabled = QStringLiteral("Disabled");
constexpr int kVoiceTool = 7;
constexpr int kHandsFreeTool = 8;
constexpr int kSpeakTool = 9;
constexpr quint16 kVoicePort = 7002;
// A peer that does not take the connection by then is not going to.
constexpr int kConnectLimitMs = 10000;

// Routes the mouse on the voice tools to the window's handlers.
class VoiceToolFilter : public QObject
{
public:
    VoiceToolFilter(frmChat &window, int index)
        : QObject(window.imgChatTools[index])
        , mWindow(window)
        , mIndex(index)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mIndex == kSpeakTool) {
            if (type == QEvent::MouseButtonPress)
                mWindow.voiceTool_MouseDown(mIndex, mouse->button());
            else
                mWindow.voiceTool_MouseUp(mIndex, mouse->button());
            return true;
        }
        // A click is a left press and release over the tool.
        const auto *tool = static_cast<QWidget *>(watched);
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
            tool->rect().contains(mouse->position().toPoint()))
            mWindow.voiceTool_Click(mIndex);
        return true;
    }

private:
    frmChat &mWindow;
    int mIndex;
};

void notify(AppContext &ctx, const QString &text)
{
    ctx.prompt().notify(text, kVoiceTitle, PromptService::Icon::Information);
}

} // namespace

void frmChat::createVoiceTools()
{
    for (int index : {kVoiceTool, kHandsFreeTool, kSpeakTool})
        imgChatTools[index]->installEventFilter(new VoiceToolFilter(*this, index));
    mVoiceConnectLimit = new QTimer(this);
    mVoiceConnectLimit->setSingleShot(true);
    mVoiceConnectLimit->setInterval(kConnectLimitMs);
    connect(mVoiceConnectLimit, &QTimer::timeout, this, [this] { VoiceConnectDone(false); });
}

void frmChat::setChatToolVisible(int index, bool visible)
{
    if (index == kHandsFreeTool || index == kSpeakTool)
        imgChatTools[index]->setVisible(visible);
}

void frmChat::voiceTool_Click(int Index)
{
    VoiceEngine *engine = mCtx.VoiceEngine.get();
    if (Index == kHandsFreeTool) {
        if (!engine)
            return;
        if (toolTag(kHandsFreeTool) == kOff) {
            if (microphoneMissing())
                return;
            engine->StartRecording();
            SetImageStatus(kSpeakTool, kDisabled);
            SetImageStatus(kHandsFreeTool, kOn);
        } else {
            engine->StopRecording();
            SetImageStatus(kSpeakTool, kEnabled);
            SetImageStatus(kHandsFreeTool, kOff);
        }
        return;
    }
    if (Index != kVoiceTool || !mbolConnect)
        return;
    if (mVoiceStarting)
        return;
    if (toolTag(kVoiceTool) == kOff) {
        mVoiceStarting = true;
        ModVoice::InitVoice(mCtx, this, [this](bool ready) { VoiceEngineStarted(ready); });
        // A program that takes its time to start: the tool waits, pressed,
        // and the window goes on meanwhile.
        if (mVoiceStarting)
            SetImageStatus(kVoiceTool, kDisabled);
        return;
    }
    if (engine && ModVoice::ClaimVoiceEngine(mCtx, windowId(), false)) {
        ModSend::SendVoiceClose(mCtx, QString(), mUserip);
        // Everything the conversation set up goes, hands-free included, so the
        // next conversation starts from a clean tool bar.
        StopVoice();
        ModVoice::TerminateVoiceEngine(mCtx);
    }
    SetImageStatus(kVoiceTool, kOff);
}

void frmChat::VoiceEngineStarted(bool ready)
{
    mVoiceStarting = false;
    SetImageStatus(kVoiceTool, kEnabled);
    // The conversation ended while the engine started: it is not wanted here.
    if (!mbolConnect) {
        ModVoice::EndUnclaimed(mCtx);
        return;
    }
    if (!ready) {
        notify(mCtx, QStringLiteral("No sound devices found in your system"));
        return;
    }
    if (!ModVoice::ClaimVoiceEngine(mCtx, windowId(), true)) {
        notify(mCtx, QStringLiteral("Already Voice Transmission is active in other Window"));
        SetImageStatus(kVoiceTool, kOff);
        return;
    }
    SetImageStatus(kVoiceTool, kDisabled);
    ModSend::SendVoiceInvite(mCtx, mUserip);
    SetImageStatus(kVoiceTool, kOn);
}

void frmChat::voiceTool_MouseDown(int Index, Qt::MouseButton Button)
{
    if (Index != kSpeakTool || Button != Qt::LeftButton || !mCtx.VoiceEngine || microphoneMissing())
        return;
    mCtx.VoiceEngine->StartRecording();
    SetImageStatus(kSpeakTool, kOn);
}

bool frmChat::microphoneMissing()
{
    const VoiceStream *stream = mCtx.WaveStream.get();
    if (!stream || stream->HasMicrophone())
        return false;
    // The peer can still be heard; the user learns once a conversation why
    // talking does nothing, rather than at every press.
    if (!std::exchange(mToldNoMicrophone, true))
        notify(mCtx, QStringLiteral("No microphone found in your system: the other side "
                                    "cannot hear you."));
    return true;
}

void frmChat::voiceTool_MouseUp(int Index, Qt::MouseButton Button)
{
    if (Index != kSpeakTool || Button != Qt::LeftButton || !mCtx.VoiceEngine)
        return;
    mCtx.VoiceEngine->StopRecording();
    SetImageStatus(kSpeakTool, kOff);
}

void frmChat::VoiceChatStatus(const QString &lstatus)
{
    // Only an invitation of this window, still waiting for its answer, is
    // answered: any other answer is a stray or a fake.
    const bool inviting = mCtx.VoiceEngine && mCtx.VoiceEngine->ChatHandle() == windowId() &&
                          toolTag(kVoiceTool) == kOn && !imgChatTools[kVoiceTool]->isEnabled() &&
                          !VoiceSocket[1];
    if (!inviting)
        return;
    SetImageStatus(kVoiceTool, kEnabled);
    if (lstatus != QLatin1String("1")) {
        notify(mCtx, QStringLiteral("User [") +
                         ModCommon::ProperCase(UserDirectory::GetUserDisplayName(mCtx, mUserip)) +
                         QStringLiteral("] not interested in Voice chat"));
        ReleaseVoice();
        return;
    }
    ConnectVoiceSocket(mUserip, kVoicePort);
}

void frmChat::ConnectVoiceSocket(const QString &HostIp, quint16 port)
{
    closeVoiceSocket();
    auto *socket = new QTcpSocket(this);
    VoiceSocket[1] = socket;
    // The peer checks the connection comes from the address it knows us by.
    socket->bind(mCtx.endpoints.bindAddress, 0);
    connect(socket, &QTcpSocket::connected, this, [this] { VoiceConnectDone(true); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this] { VoiceConnectDone(false); });
    mVoiceConnectLimit->start();
    socket->connectToHost(HostIp, port);
}

void frmChat::VoiceConnectDone(bool connected)
{
    mVoiceConnectLimit->stop();
    QTcpSocket *socket = VoiceSocket[1];
    if (!socket)
        return;
    socket->disconnect(this);
    if (connected && mCtx.VoiceEngine && mCtx.VoiceEngine->ChatHandle() == windowId()) {
        watchVoiceSocket(1);
        mCtx.VoiceEngine->SetSocketHandle(socket);
        setChatToolVisible(kHandsFreeTool, true);
        setChatToolVisible(kSpeakTool, true);
        return;
    }
    closeVoiceSocket();
    notify(mCtx, QStringLiteral("Voice Connection failed"));
    ReleaseVoice();
}

void frmChat::ReleaseVoice()
{
    ModVoice::ClaimVoiceEngine(mCtx, windowId(), false);
    SetImageStatus(kVoiceTool, kOff);
}

bool frmChat::acceptVoiceSocket(QTcpSocket *socket)
{
    if (!socket || VoiceSocket[1])
        return false;
    socket->setParent(this);
    VoiceSocket[1] = socket;
    watchVoiceSocket(1);
    // Sound may have come with the connection itself.
    if (socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, [this] { VoiceSocket_DataArrival(1); });
    return true;
}

void frmChat::watchVoiceSocket(int Index)
{
    QTcpSocket *socket = VoiceSocket[Index];
    connect(socket, &QTcpSocket::readyRead, this,
            [this, Index] { VoiceSocket_DataArrival(Index); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, Index](QAbstractSocket::SocketError error) {
                // The peer's close is no error: his close record ends the chat.
                if (error != QAbstractSocket::RemoteHostClosedError)
                    VoiceSocket_Error(Index);
            });
    if (mCtx.WaveStream)
        connect(mCtx.WaveStream.get(), &VoiceStream::roomForMore, this, &frmChat::PlayVoiceQueue,
                Qt::UniqueConnection);
}

void frmChat::VoiceSocket_DataArrival(int Index)
{
    if (Index < 0 || Index >= int(VoiceSocket.size()) || !VoiceSocket[Index])
        return;
    QTcpSocket *socket = VoiceSocket[Index];
    VoiceStream *stream = mCtx.WaveStream.get();
    const int chunk = stream ? stream->waveChunkSize() : 0;
    if (chunk <= 0) {
        // Nothing can play the sound: drop it, or the socket would fill for good.
        socket->readAll();
        return;
    }
    int &pending = mVoicePending[Index];
    QByteArray &kept = mVoiceBuffer[Index];
    while (socket->bytesAvailable() > 0) {
        if (pending != 0) {
            kept.append(socket->read(chunk - pending));
            pending = int(kept.size());
            if (pending == chunk) {
                stream->SaveStreamBuffer(Index, kept);
                stream->AddStreamToQueue(Index);
                pending = 0;
                kept.clear();
            }
        } else if (socket->bytesAvailable() >= chunk) {
            stream->SaveStreamBuffer(Index, socket->read(chunk));
            stream->AddStreamToQueue(Index);
        } else {
            kept = socket->readAll();
            pending = int(kept.size());
        }
    }
    PlayVoiceQueue();
}

void frmChat::PlayVoiceQueue()
{
    VoiceStream *stream = mCtx.WaveStream.get();
    if (!stream || !stream->RecDeviceFree() || stream->Recording() || !stream->PlayDeviceFree() ||
        stream->Playing())
        return;
    stream->setPlaying(true);
    // A full output keeps the rest queued; it asks again once it has room.
    while (const int index = stream->StreamInQueue()) {
        if (!stream->PlayWave(windowId(), index))
            break;
        stream->RemoveStreamFromQueue(index);
    }
    stream->setPlaying(false);
}

void frmChat::VoiceSocket_Error(int Index)
{
    (void)Index;
    StopVoice();
    ModVoice::ClaimVoiceEngine(mCtx, windowId(), false);
}

void frmChat::closeVoiceSocket()
{
    mVoiceConnectLimit->stop();
    mVoicePending[1] = 0;
    mVoiceBuffer[1].clear();
    QTcpSocket *socket = VoiceSocket[1];
    VoiceSocket[1] = nullptr;
    if (!socket)
        return;
    socket->disconnect(this);
    // Velvox holds a copy of this connection: only a shutdown ends it for the peer.
    if (socket->socketDescriptor() >= 0)
        ::shutdown(int(socket->socketDescriptor()), SHUT_RDWR);
    socket->abort();
    socket->deleteLater();
}

void frmChat::StopVoice()
{
    mToldNoMicrophone = false;
    if (mCtx.VoiceEngine)
        mCtx.VoiceEngine->StopRecording();
    if (mCtx.WaveStream)
        mCtx.WaveStream->setPlaying(false);
    closeVoiceSocket();
    SetImageStatus(kVoiceTool, kOff);
    SetImageStatus(kHandsFreeTool, kOff);
    SetImageStatus(kSpeakTool, kOff);
    SetImageStatus(kSpeakTool, kEnabled);
    SetImageStatus(kVoiceTool, kEnabled);
}

void frmChat::UnloadVoice()
{
    if (!mCtx.VoiceReady || !ModVoice::ClaimVoiceEngine(mCtx, windowId(), false))
        return;
    ModSend::SendVoiceClose(mCtx, QString(), mUserip);
    StopVoice();
}
