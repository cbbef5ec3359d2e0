#include "chat/ConversationFeed.h"

#include "chat/ConversationLog.h"
#include "chat/ConversationText.h"
#include "chat/ScrollBarReserve.h"
#include "core/AppContext.h"
#include "core/UdpTransport.h"
#include "core/frmStart.h"
#include "platform/Clock.h"
#include "platform/richtext/RichTextBox.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// However many records keep arriving, a message is shown within this time.
constexpr int kBacklogMostWaitMs = 500;
// A box over its bound is trimmed back to three quarters of it, so that
// trimming (and logging what it removes) comes once per many messages.
constexpr qsizetype kBacklogKeptCharacters = ConversationBacklog::kMaxCharacters / 4 * 3;
// A flood's backlog goes into the box a slice at a time, each slice about
// this long with its layout, so the window keeps answering (a key, a repaint,
// the next record) while hundreds of messages are shown, also on a busy
// machine that lets it run a part of the time only. A slice of the records
// (UdpTransport::kSliceMilliseconds) and one of these can fall in one turn:
// short, the two stay under the twentieth of a second a user would notice
// when the desk is busy.
constexpr qint64 kBacklogSliceMs = 5;

} // namespace

ConversationFeed::ConversationFeed(AppContext &ctx, RichTextBox &conversation,
                                   const RichTextBox &scratch, Window &window, QWidget *parent)
    : QObject(parent)
    , mCtx(ctx)
    , mConversation(conversation)
    , mScratch(scratch)
    , mWindow(window)
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(0);
    connect(&mTimer, &QTimer::timeout, this, &ConversationFeed::timerFired);
}

bool ConversationFeed::recordsWaiting() const
{
    const UdpTransport *socket = mCtx.startForm ? mCtx.startForm->wnsTransfer() : nullptr;
    return socket && socket->queue().size() > 0;
}

void ConversationFeed::add(ConversationBacklog::Message message)
{
    const QList<ConversationBacklog::Message> dropped = mBacklog.add(std::move(message));
    for (const ConversationBacklog::Message &old : dropped)
        retire(old);
    // Retiring may have written the whole box to the log: the slice waits
    // for the next round then, so the two do not add up to one long pause.
    if (dropped.isEmpty() && !recordsWaiting()) {
        showSlice();
        return;
    }
    if (!mTimer.isActive())
        mTimer.start();
}

void ConversationFeed::timerFired()
{
    // Records first: the layout waits until they are read, but not for ever.
    if (recordsWaiting() && mBacklog.waited() < kBacklogMostWaitMs) {
        mTimer.start();
        return;
    }
    showSlice();
}

void ConversationFeed::showSlice()
{
    showMessages(kBacklogSliceMs);
    // The rest follows once the event loop has come round.
    if (!mBacklog.isEmpty() && !mTimer.isActive())
        mTimer.start();
}

void ConversationFeed::showAll()
{
    mTimer.stop();
    showMessages(-1);
}

void ConversationFeed::showMessages(qint64 budgetMs)
{
    QElapsedTimer spent;
    spent.start();
    logRetired();
    if (mBacklog.isEmpty())
        return;
    {
        const ScrollBarReserve reserve(mConversation, mBacklog.characters(),
                                       int(mBacklog.count()) * 2);
        // One edit: the box lays the slice out once, at its end; the slice
        // counts that layout in, as the last one took it a message.
        QTextCursor edit(mConversation.document());
        edit.beginEditBlock();
        qint64 messages = 0;
        do {
            mWindow.composeMessage(mConversation, mBacklog.takeFirst());
            ++messages;
        } while (!mBacklog.isEmpty() &&
                 (budgetMs < 0 ||
                  spent.nsecsElapsed() + messages * mLayoutNsPerMessage < budgetMs * 1000000));
        const qint64 composed = spent.nsecsElapsed();
        edit.endEditBlock();
        const qint64 laidOut = (spent.nsecsElapsed() - composed) / messages;
        mLayoutNsPerMessage = (mLayoutNsPerMessage + laidOut) / 2;
    }
    const QString removed =
        ConversationText::TrimOldest(mConversation, int(ConversationBacklog::kMaxCharacters),
                                     int(kBacklogKeptCharacters), mWindow.logsConversation());
    if (!removed.isEmpty())
        mWindow.logConversation(removed.toLatin1());
    mConversation.ensureCursorVisible();
}

void ConversationFeed::retire(const ConversationBacklog::Message &message)
{
    // Unlogged, a message that does not fit is simply not shown; logged, it
    // goes to the log behind everything shown before it.
    if (!mWindow.logsConversation())
        return;
    // The newer messages alone fill the box: what it shows now would be
    // trimmed anyway, and goes to the log first, as of now. It is taken out
    // with the next slice, whose time it counts in, rather than here among
    // the records still to be read.
    const QDateTime now = mCtx.clock().now();
    const QString label = mWindow.conversationLogLabel();
    if (mUnshown.isEmpty() && !mBoxGoesFirst)
        mBoxGoesFirst = BoxEntry{now, label};
    mUnshown.add(message, now, label);
}

void ConversationFeed::logRetired()
{
    if (mBoxGoesFirst) {
        if (!mConversation.document()->isEmpty())
            WriteConversationLog(mCtx, mConversation.TextRTF().toLatin1(), mBoxGoesFirst->label,
                                 QStringLiteral("Write to log failed : "), mBoxGoesFirst->when);
        mConversation.clear();
        mBoxGoesFirst.reset();
    }
    if (mUnshown.isEmpty())
        return;
    const UnshownMessages::Layout layout{mWindow.headerPoints(), mScratch.document()->defaultFont(),
                                         mConversation.document()->defaultFont()};
    WriteConversationLog(mCtx,
                         mUnshown.take(layout, mCtx.clock().now(), mWindow.conversationLogLabel()),
                         QStringLiteral("Write to log failed : "));
}
