#include "settings/frmUserOpt.h"

#include "core/AppContext.h"

frmUserOpt::frmUserOpt(AppContext &ctx)
    : mCtx(ctx)
{
}

frmUserOpt::~frmUserOpt() = default;

void frmUserOpt::Form_Load() {}
