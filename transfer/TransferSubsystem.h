#pragma once

#include "core/WindowFactory.h"

#include <QList>
#include <QPointer>

class AppContext;
class QWidget;

// The item-transfer subsystem as the core sees it: it makes the send,
// receive and instant-message windows. Windows still open when it goes are closed with it.
class TransferSubsystem : public WindowFactory
{
public:
    explicit TransferSubsystem(AppContext &ctx);
    ~TransferSubsystem() override;

    SendWindow *CreateSendWindow() override;
    ReceiveWindow *CreateReceiveWindow() override;
    InstantMessageWindow *CreateInstantMessageWindow() override;

private:
    AppContext &mCtx;
    QList<QPointer<QWidget>> mWindows;
};
