#pragma once

class AppContext;

// The options of the program: loaded hidden at start-up, read by every part
// of the program, shown as the options dialog.
class frmUserOpt
{
public:
    explicit frmUserOpt(AppContext &ctx);
    ~frmUserOpt();

    void Form_Load();

private:
    AppContext &mCtx;
};
