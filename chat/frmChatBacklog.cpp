// The received messages on their way into the conversation box: collected
// while records wait, shown together, and bounded.
#include "chat/frmChat.h"

#include "chat/ConversationLog.h"
#include "chat/ConversationText.h"
#include "chat/ScrollBarReserve.h"
#include "core/AppContext.h"
#include "core/UdpTransport.h"
#include "core/frmStart.h"
#include "platform/richtext/RichTextBox.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {

// However many records keep arriving, a message is shown within this time.
constexpr int kBacklogMostWaitMs = 500;
// A box over its bound is trimmed back to three quarters of it, so that
// trimming (and logging what it removes) comes once per many messages.
constexpr qsizetype kBacklogKeptCharacters = ConversationBacklog::kMaxCharacters / 4 * 3;
// A flood's backlog goes into the box a slice at a time, each slice about
// this long, so the window keeps answering (a key, a repaint, the next
// record) while hundreds of messages are shown.
constexpr qint64 kBacklogSliceMs = 20;

} // namespace

bool frmChat::recordsWaiting() const
{
    const UdpTransport *socket = mCtx.startForm ? mCtx.startForm->wnsTransfer() : nullptr;
    return socket && socket->queue().size() > 0;
}

void frmChat::keepInBacklog()
{
    const QList<ConversationBacklog::Message> dropped =
        mBacklog.add({peerName() + QStringLiteral(" says"), mMsgData});
    for (const ConversationBacklog::Message &message : dropped)
        retire(message);
    if (!tmrBacklog) {
        tmrBacklog = new QTimer(this);
        tmrBacklog->setSingleShot(true);
        tmrBacklog->setInterval(0);
        connect(tmrBacklog, &QTimer::timeout, this, &frmChat::backlogTimer_Timer);
    }
    // Retiring may have written the whole box to the log: the slice waits
    // for the next round then, so the two do not add up to one long pause.
    if (dropped.isEmpty() && !recordsWaiting()) {
        showBacklogSlice();
        return;
    }
    if (!tmrBacklog->isActive())
        tmrBacklog->start();
}

void frmChat::backlogTimer_Timer()
{
    // Records first: the layout waits until they are read, but not for ever.
    if (recordsWaiting() && mBacklog.waited() < kBacklogMostWaitMs) {
        tmrBacklog->start();
        return;
    }
    showBacklogSlice();
}

void frmChat::showBacklogSlice()
{
    showMessages(kBacklogSliceMs);
    // The rest follows once the event loop has come round.
    if (!mBacklog.isEmpty() && !tmrBacklog->isActive())
        tmrBacklog->start();
}

void frmChat::showBacklog()
{
    if (tmrBacklog)
        tmrBacklog->stop();
    showMessages(-1);
}

void frmChat::showMessages(qint64 budgetMs)
{
    logRetired();
    if (mBacklog.isEmpty())
        return;
    QElapsedTimer spent;
    spent.start();
    {
        const ScrollBarReserve reserve(*rtfMesreceive, mBacklog.characters(),
                                       int(mBacklog.count()) * 2);
        // One edit: the box lays the slice out once.
        QTextCursor edit(rtfMesreceive->document());
        edit.beginEditBlock();
        do
            composeMessage(*rtfMesreceive, mBacklog.takeFirst());
        while (!mBacklog.isEmpty() && (budgetMs < 0 || spent.elapsed() < budgetMs));
        edit.endEditBlock();
    }
    const QString removed =
        ConversationText::TrimOldest(*rtfMesreceive, int(ConversationBacklog::kMaxCharacters),
                                     int(kBacklogKeptCharacters), logging());
    WriteConversationLog(mCtx, removed.toLatin1(), logLabel(),
                         QStringLiteral("Write to log failed : "));
    rtfMesreceive->ensureCursorVisible();
}

void frmChat::retire(const ConversationBacklog::Message &message)
{
    // Unlogged, a message that does not fit is simply not shown; logged, it
    // goes to the log behind everything shown before it.
    if (!logging())
        return;
    if (!mRetired) {
        mRetired = new RichTextBox(this);
        mRetired->hide();
        mRetired->setLineWrapMode(QTextEdit::NoWrap);
    }
    // The newer messages alone fill the box: what it shows now would be
    // trimmed anyway, and goes to the log first.
    if (mRetired->document()->isEmpty()) {
        WriteChatLog();
        rtfMesreceive->clear();
    }
    composeMessage(*mRetired, message);
    if (mRetired->document()->characterCount() > ConversationBacklog::kMaxCharacters)
        logRetired();
}

void frmChat::logRetired()
{
    if (!mRetired || mRetired->document()->isEmpty())
        return;
    WriteConversationLog(mCtx, mRetired->TextRTF().toLatin1(), logLabel(),
                         QStringLiteral("Write to log failed : "));
    mRetired->clear();
}
