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

#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {

// However many records keep arriving, a message is shown within this time.
constexpr int kBacklogMostWaitMs = 500;
// A box over its bound is trimmed back to three quarters of it, so that
// trimming (and logging what it removes) comes once per many messages.
constexpr qsizetype kBacklogKeptCharacters = ConversationBacklog::kMaxCharacters / 4 * 3;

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
    if (!recordsWaiting()) {
        showBacklog();
        return;
    }
    if (!tmrBacklog) {
        tmrBacklog = new QTimer(this);
        tmrBacklog->setSingleShot(true);
        tmrBacklog->setInterval(0);
        connect(tmrBacklog, &QTimer::timeout, this, &frmChat::backlogTimer_Timer);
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
    showBacklog();
}

void frmChat::showBacklog()
{
    if (tmrBacklog)
        tmrBacklog->stop();
    logRetired();
    if (mBacklog.isEmpty())
        return;
    const qsizetype characters = mBacklog.characters();
    const QList<ConversationBacklog::Message> messages = mBacklog.takeAll();
    {
        const ScrollBarReserve reserve(*rtfMesreceive, characters, int(messages.size()) * 2);
        // One edit: the box lays the whole batch out once.
        QTextCursor edit(rtfMesreceive->document());
        edit.beginEditBlock();
        for (const ConversationBacklog::Message &message : messages)
            composeMessage(*rtfMesreceive, message);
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
