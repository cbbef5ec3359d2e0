#include "transfer/TransferSubsystem.h"

#include "transfer/frmInstantMessage.h"
#include "transfer/frmReceive.h"
#include "transfer/frmSend.h"

TransferSubsystem::TransferSubsystem(AppContext &ctx)
    : mCtx(ctx)
{}

TransferSubsystem::~TransferSubsystem()
{
    for (const QPointer<QWidget> &w : std::as_const(mWindows))
        delete w.data();
}

SendWindow *TransferSubsystem::CreateSendWindow()
{
    mWindows.removeAll(nullptr);
    auto *window = new frmSend(mCtx);
    mWindows.append(window);
    return window;
}

ReceiveWindow *TransferSubsystem::CreateReceiveWindow()
{
    mWindows.removeAll(nullptr);
    auto *window = new frmReceive(mCtx);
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
