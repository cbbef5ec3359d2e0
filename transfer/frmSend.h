#pragma once

#include "core/SendWindow.h"
#include "transfer/SendSession.h"

#include <QWidget>

class AppContext;
class CodePageHint;
class QLabel;
class QProgressBar;
class QPushButton;
class SendTurns;

// What the user sees of sending one item: where it goes, its progress, and
// Hide and Cancel. The transfer itself is the session's; the window follows
// it and closes when it ends.
class frmSend : public QWidget, public SendWindow
{
    Q_OBJECT
public:
    // Its send waits at turns for its turn among the sends to the same peer,
    // and waits for an answer to its offer within limits.
    explicit frmSend(AppContext &ctx, SendTurns *turns = nullptr,
                     const SendSession::Limits &limits = {});
    ~frmSend() override;

    QWidget *widget() override { return this; }
    void Start() override;
    SendSession &session() { return *mSession; }

    QLabel *lblTransferMsg;
    // How the file's name looks to a peer that does not read "&#N;".
    CodePageHint *lblFileName;
    QProgressBar *pbrProgress;
    QPushButton *cmdHide;
    QPushButton *cmdCancel;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void cmdCancel_Click();
    void cmdHide_Click();

private:
    void finish();
    void setStatus(const QString &text);
    void fitStatus();

    AppContext &mCtx;
    SendSession *mSession;
    QString mPopKey;
    QString mStatus;
    bool mEnded = false;
};
