#pragma once

#include "bench/BenchCopy.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "transfer/TransferSubsystem.h"

#include <QTemporaryDir>

// A whole running copy for a benchmark, with its item-transfer windows: its
// files in a folder of its own, its sockets on one loopback address.
struct BenchTransferCopy
{
    QTemporaryDir root;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TransferSubsystem> transfer;
    bool started = false;

    explicit BenchTransferCopy(const char *address)
        : ctx(makeBenchCopy(root.path(), address))
        , transfer(std::make_unique<TransferSubsystem>(*ctx))
    {
        ctx->setWindowFactory(transfer.get());
        started = ModCommon::Main(*ctx);
    }
    ~BenchTransferCopy()
    {
        if (started)
            ctx->startForm->Form_Unload();
        transfer.reset();
        ctx->setWindowFactory(nullptr);
    }
};
