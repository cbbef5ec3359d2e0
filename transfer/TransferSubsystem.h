#pragma once

#include "core/WindowFactory.h"
#include "transfer/OutlookImport.h"
#include "transfer/ReceiveIdleWatch.h"
#include "transfer/ReceiveQuota.h"
#include "transfer/SendSession.h"
#include "transfer/SendTurns.h"

#include <QList>
#include <QPointer>

class AppContext;
class QWidget;

// The item-transfer subsystem as the core sees it: it makes the send,
// receive and instant-message windows, and stores received items in the PIM
// store unless another store was set. Windows still open when it goes are
// closed with it.
class TransferSubsystem : public WindowFactory
{
public:
    explicit TransferSubsystem(AppContext &ctx);
    ~TransferSubsystem() override;

    SendWindow *CreateSendWindow() override;
    ReceiveWindow *CreateReceiveWindow() override;
    InstantMessageWindow *CreateInstantMessageWindow() override;

    // Removes what transfers cut off by an abrupt end of the program left
    // behind; called once the copy knows its folders and runs alone.
    void RemoveStaleParts();
    // What each sender has stored unasked lately.
    ReceiveQuota &quota() { return mQuota; }
    // How long a sender, and the user, may keep a receive waiting; read
    // as each receive begins.
    ReceiveIdleWatch::Limits &receiveLimits() { return mReceiveLimits; }
    // The turns every send window takes to reach one peer.
    SendTurns &sendTurns() { return mSendTurns; }
    // How long a send waits for the answer to its offer; read as each send begins.
    SendSession::Limits &sendLimits() { return mSendLimits; }

private:
    AppContext &mCtx;
    OutlookImport mImport;
    ReceiveQuota mQuota;
    ReceiveIdleWatch::Limits mReceiveLimits;
    SendTurns mSendTurns;
    SendSession::Limits mSendLimits;
    QList<QPointer<QWidget>> mWindows;
};
