/*
 * Holds the state every transfer window shares: the import store, the receive quota, the send
 * turns and the send and receive limits. Each window it creates is handed references to that
 * state. Windows are tracked through QPointer, so one that deletes itself on close becomes null,
 * and any still open are deleted here.
 */
#include "transfer/TransferSubsystem.h"

#include "core/AppContext.h"
#include "transfer/ReceivedFile.h"
#include "transfer/frmInstantMessage.h"
#include "transfer/frmReceive.h"
#include "transfer/frmSend.h"

TransferSubsystem::TransferSubsystem(AppContext &ctx)
    : mCtx(ctx)
    , mImport(ctx)
    , mQuota(ctx.clock())
{
    // The import store is installed only when no other store was set first.
    if (!mCtx.ItemStore)
        mCtx.ItemStore = &mImport;
}

TransferSubsystem::~TransferSubsystem()
{
    // The context is cleared only if it still points at this object's store, so a store set by
    // someone else is left in place.
    if (mCtx.ItemStore == &mImport)
        mCtx.ItemStore = nullptr;
    for (const QPointer<QWidget> &w : std::as_const(mWindows))
        delete w.data();
}

SendWindow *TransferSubsystem::CreateSendWindow()
{
    // Drops the entries of windows that have already deleted themselves, so the list does not grow
    // with every window opened.
    mWindows.removeAll(nullptr);
    auto *window = new frmSend(mCtx, &mSendTurns, mSendLimits);
    mWindows.append(window);
    return window;
}

ReceiveWindow *TransferSubsystem::CreateReceiveWindow()
{
    mWindows.removeAll(nullptr);
    auto *window = new frmReceive(mCtx, mQuota, mReceiveLimits);
    mWindows.append(window);
    return window;
}

InstantMessageWindow *TransferSubsystem::CreateInstantMessageWindow()
{
    mWindows.removeAll(nullptr);
    auto *window = new frmInstantMessage(mCtx);
    mWindows.append(window);
    return window;
}

void TransferSubsystem::RemoveStaleParts()
{
    ReceivedFile::RemoveStaleParts(frmReceive::ReceivedFolder(mCtx));
    ReceivedFile::RemoveStaleParts(mCtx.MailItemFolder);
}
