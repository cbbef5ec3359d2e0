#include "platform/SoundServerInput.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMediaDevices>

#ifdef VELMORA_HAVE_PULSE
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#endif

namespace SoundServerInput {

namespace {

// How long the server may take to name its default; it answers in
// milliseconds where it runs at all.
constexpr int kAskMs = 2000;

#ifdef VELMORA_HAVE_PULSE
struct Question
{
    QByteArray source;
    bool answered = false;
    bool failed = false;
    bool asked = false;
};

void onServerInfo(pa_context *, const pa_server_info *info, void *data)
{
    auto *q = static_cast<Question *>(data);
    if (info && info->default_source_name)
        q->source = QByteArray(info->default_source_name);
    q->answered = true;
}

void onState(pa_context *context, void *data)
{
    auto *q = static_cast<Question *>(data);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        if (!q->asked) {
            q->asked = true;
            if (pa_operation *op = pa_context_get_server_info(context, onServerInfo, q))
                pa_operation_unref(op);
            else
                q->failed = true;
        }
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        q->failed = true;
        break;
    default:
        break;
    }
}

// The name of the server's default source; empty when there is no server
// (or one that does not answer in time). PipeWire answers too.
QByteArray defaultSourceName()
{
    pa_mainloop *loop = pa_mainloop_new();
    if (!loop)
        return {};
    Question q;
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "Velvox");
    if (context) {
        pa_context_set_state_callback(context, onState, &q);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            q.failed = true;
        const QDeadlineTimer deadline(kAskMs);
        while (!q.answered && !q.failed && !deadline.hasExpired()) {
            // Never block past the deadline: each round waits at most 50 ms.
            if (pa_mainloop_prepare(loop, 50 * 1000) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return q.answered ? q.source : QByteArray();
}
#else
QByteArray defaultSourceName()
{
    return {};
}
#endif

} // namespace

QAudioDevice Chosen()
{
    const QByteArray name = defaultSourceName();
    if (!name.isEmpty()) {
        for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
            if (device.id() == name)
                return device;
        }
    }
    return QMediaDevices::defaultAudioInput();
}

} // namespace SoundServerInput
