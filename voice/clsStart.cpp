/*
 * Turns one control line into an engine action and an answer line: serve splits it into words,
 * dispatches on the verb to call, get or set, and closes any descriptor the call left untaken. The
 * engine holds at most one voice form, created by InitVoice and deleted by TerminateVoice or the
 * destructor; recording and playing act on it only while it exists. mFlagActive is a single flag
 * that either start sets and either stop clears.
 */
#include "voice/clsStart.h"

#include "voice/frmVoice.h"

#include <unistd.h>

namespace {

// A whole-word match in any letter case, so "setsockethandle" reaches SetSocketHandle.
bool named(const QByteArray &given, const char *name)
{
    return given.compare(name, Qt::CaseInsensitive) == 0;
}

// An empty value gives a bare OK.
QByteArray ok(const QByteArray &value = {})
{
    return value.isEmpty() ? QByteArrayLiteral("OK") : "OK " + value;
}

QByteArray boolText(bool value)
{
    return value ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
}

} // namespace

clsStart::clsStart() = default;

clsStart::~clsStart()
{
    // The form may already be gone; the pointer then reads null and nothing is deleted.
    delete mForm.data();
}

QByteArray clsStart::serve(const QByteArray &line, int fd)
{
    // simplified trims and collapses runs of whitespace, so "SET  ChatHandle   42" gives three
    // words; an empty line yields one empty word and ends as ERR unknown call.
    const QList<QByteArray> words = line.simplified().split(' ');
    const QByteArray verb = words.value(0);
    QByteArray answer;
    if (named(verb, "CALL") && words.size() == 2)
        answer = call(words.at(1), fd);
    else if (named(verb, "GET") && words.size() == 2)
        answer = get(words.at(1));
    else if (named(verb, "SET") && words.size() == 3)
        answer = set(words.at(1), words.at(2));
    else
        answer = QByteArrayLiteral("ERR unknown call");
    // A call that takes the descriptor sets fd to -1; any other leaves it here, and the answer
    // becomes an error even though the call has run: "CALL StartRecording" sent with a descriptor
    // starts recording yet answers ERR unexpected descriptor.
    if (fd >= 0) {
        ::close(fd);
        return QByteArrayLiteral("ERR unexpected descriptor");
    }
    return answer;
}

QByteArray clsStart::call(const QByteArray &member, int &fd)
{
    // The one member that needs a descriptor, so it alone may mark fd as taken.
    if (named(member, "SetSocketHandle")) {
        if (fd < 0)
            return QByteArrayLiteral("ERR no descriptor");
        SetSocketHandle(fd);
        // Ownership has passed to the form or been closed; serve must not close it again.
        fd = -1;
        return ok();
    }
    if (named(member, "InitVoice"))
        InitVoice();
    else if (named(member, "TerminateVoice"))
        TerminateVoice();
    else if (named(member, "StartRecording"))
        StartRecording();
    else if (named(member, "StopRecording")) {
        // The only member that can fail: with no form there is nothing to stop.
        if (!StopRecording())
            return QByteArrayLiteral("ERR no voice form");
    } else if (named(member, "StartPlaying"))
        StartPlaying();
    else if (named(member, "StopPlaying"))
        StopPlaying();
    else
        return QByteArrayLiteral("ERR unknown member");
    return ok();
}

QByteArray clsStart::get(const QByteArray &property) const
{
    if (named(property, "mFlagActive"))
        return ok(boolText(mFlagActive));
    if (named(property, "ChatHandle"))
        return ok(QByteArray::number(ChatHandle));
    return QByteArrayLiteral("ERR unknown property");
}

QByteArray clsStart::set(const QByteArray &property, const QByteArray &value)
{
    if (named(property, "mFlagActive")) {
        // Only True or False in any letter case; anything else leaves the flag as it was.
        if (!named(value, "True") && !named(value, "False"))
            return QByteArrayLiteral("ERR bad value");
        mFlagActive = named(value, "True");
        return ok();
    }
    if (named(property, "ChatHandle")) {
        bool number = false;
        // Decimal digits within the quint64 range; overflow or other text leaves number false and
        // the handle unchanged.
        const quint64 handle = value.toULongLong(&number);
        if (!number)
            return QByteArrayLiteral("ERR bad value");
        ChatHandle = handle;
        return ok();
    }
    return QByteArrayLiteral("ERR unknown property");
}

void clsStart::InitVoice()
{
    // A second InitVoice replaces the form, and the old form's destructor closes its voice socket.
    delete mForm.data();
    mForm = new frmVoice;
    mForm->mHandle = this;
}

void clsStart::SetSocketHandle(int fd)
{
    // Without a form the descriptor has no holder, so it is closed at once.
    if (!mForm) {
        ::close(fd);
        return;
    }
    mForm->setSocketHandle(fd);
}

void clsStart::StartRecording()
{
    if (mForm) {
        mForm->mFlagRecording = true;
        // Recording begins only when this one-shot timer fires, after this call's answer has gone
        // out.
        mForm->TimerWatch.start();
    }
    // Set even when there is no form.
    mFlagActive = true;
}

bool clsStart::StopRecording()
{
    if (!mForm)
        return false;
    mForm->mFlagRecording = false;
    // A push-to-talk let go within the arming moment must not start a
    // recording that nobody stops.
    mForm->TimerWatch.stop();
    // A recording already under way is stopped in the stream as well.
    if (mForm->wStream)
        mForm->wStream->setRecording(false);
    mFlagActive = false;
    return true;
}

void clsStart::StartPlaying()
{
    if (mForm)
        mForm->mFlagPlaying = true;
    mFlagActive = true;
}

void clsStart::StopPlaying()
{
    if (mForm) {
        mForm->mFlagPlaying = false;
        if (mForm->wStream)
            mForm->wStream->setPlaying(false);
    }
    mFlagActive = false;
}

void clsStart::TerminateVoice()
{
    if (mForm)
        mForm->TimerWatch.stop();
    // Stopping both clears the pending timer, the stream's recording and playing, and the flag
    // before the form goes.
    if (mFlagActive) {
        StopRecording();
        StopPlaying();
    }
    delete mForm.data();
    // main quits on this through a queued connection, so the answer to this call is written first.
    emit terminated();
}
