/*
 * Shows one outgoing item's transfer, which a SendSession carries out. Start parses the transfer
 * details, lets the code-page hint check a file's name and starts the session. The session's
 * connecting, waitingForTurn, status and progress signals set the title, the status line and the
 * bar. Its finished signal, Cancel and the window frame all reach finish, and mEnded makes finish
 * hide and delete the window once. Hide only hides, and the transfer goes on.
 */
#include "transfer/frmSend.h"

#include "core/AppContext.h"
#include "core/WindowRegistry.h"
#include "platform/CodePageHint.h"
#include "transfer/SendSession.h"
#include "transfer/TransferProtocol.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

frmSend::frmSend(AppContext &ctx, SendTurns *turns, const SendSession::Limits &limits)
    : QWidget(nullptr, Qt::Window)
    , lblTransferMsg(new QLabel(QStringLiteral("Sending Messages....."), this))
    , lblFileName(new CodePageHint(ctx.wireCodePage(), this))
    , pbrProgress(new QProgressBar(this))
    , cmdHide(new QPushButton(QStringLiteral("&Hide"), this))
    , cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
    , mCtx(ctx)
    , mSession(new SendSession(ctx, turns, limits, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Sending Items - Velmora"));
    lblTransferMsg->setObjectName(QStringLiteral("lblTransferMsg"));
    lblTransferMsg->setTextFormat(Qt::PlainText);
    // The window keeps its own width whatever the file's name: the label takes
    // the room it is given and shortens its lines to it.
    lblTransferMsg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The status is kept whole, so each fit works from the full text and not from a shortened one.
    mStatus = lblTransferMsg->text();
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    lblFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblFileName->hide();
    pbrProgress->setObjectName(QStringLiteral("pbrProgress"));
    cmdHide->setObjectName(QStringLiteral("cmdHide"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    pbrProgress->setRange(0, 100);
    pbrProgress->setValue(0);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdHide);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTransferMsg);
    layout->addWidget(lblFileName);
    layout->addWidget(pbrProgress);
    layout->addLayout(buttons);
    resize(360, 140);

    connect(cmdCancel, &QPushButton::clicked, this, &frmSend::cmdCancel_Click);
    connect(cmdHide, &QPushButton::clicked, this, &frmSend::cmdHide_Click);
    connect(mSession, &SendSession::connecting, this, [this](const QString &host) {
        setStatus(QStringLiteral("Connecting to ") + host);
        setWindowTitle(QStringLiteral("Sending to ") + mSession->displayName() +
                       QStringLiteral(" - Velmora"));
        pbrProgress->setValue(0);
    });
    // The name is parsed again from mSendFileDetails. The "\r\n" makes two lines, and fitStatus
    // shortens each line on its own.
    connect(mSession, &SendSession::waitingForTurn, this, [this] {
        const ItemTransferProtocol::TransferRequest request =
            ItemTransferProtocol::ParseTransferRequest(mSendFileDetails);
        setStatus(QStringLiteral("Waiting to send file : ") + request.name +
                  QStringLiteral("\r\nOther files to this user are being sent first..."));
        setWindowTitle(QStringLiteral("Sending to ") + mSession->displayName() +
                       QStringLiteral(" - Velmora"));
    });
    connect(mSession, &SendSession::status, this, &frmSend::setStatus);
    connect(mSession, &SendSession::progress, pbrProgress, &QProgressBar::setValue);
    connect(mSession, &SendSession::finished, this, &frmSend::finish);
    mPopKey = WindowRegistry::AddPopWindow(mCtx, this);
}

frmSend::~frmSend()
{
    // The session is a child and is destroyed after this body, so its signals must not reach this
    // half-destroyed window.
    mSession->disconnect(this);
    WindowRegistry::RemovePopWindow(mCtx, mPopKey);
}

void frmSend::Start()
{
    pbrProgress->setRange(0, 100);
    const ItemTransferProtocol::TransferRequest request =
        ItemTransferProtocol::ParseTransferRequest(mSendFileDetails);
    if (request.kind == ItemTransferProtocol::kFileKind)
        lblFileName->checkFileNames({request.name});
    mSession->start(mHost, mUser, mCaller, mSendFileDetails);
}

void frmSend::cmdCancel_Click()
{
    mSession->cancel();
    finish();
}

void frmSend::cmdHide_Click()
{
    hide();
}

void frmSend::closeEvent(QCloseEvent *event)
{
    // Closing the window by its frame cancels like the button does.
    if (!mEnded)
        cmdCancel_Click();
    event->accept();
}

void frmSend::finish()
{
    // Cancel, the frame and the session's finished signal can each reach finish, so it runs only
    // once.
    if (mEnded)
        return;
    mEnded = true;
    hide();
    deleteLater();
}

void frmSend::setStatus(const QString &text)
{
    mStatus = text;
    fitStatus();
}

void frmSend::fitStatus()
{
    // A long file name is shortened in its middle, line by line, so the
    // buttons stay on the screen; the whole text is the tip.
    layout()->activate();
    const QFontMetrics metrics(lblTransferMsg->font());
    const int room = std::max(lblTransferMsg->contentsRect().width(), 0);
    // "\r\n" is tried before "\n", so a CRLF ending counts as one ending.
    static const QRegularExpression kLineEnd(QStringLiteral("(\\r\\n|\\n)"));
    QString shown;
    qsizetype from = 0;
    // Each line is elided on its own to the label's width and rejoined with its own ending.
    // "Waiting to send file : <long name>" is cut in its middle, while the second line stays whole
    // if it fits.
    for (const QRegularExpressionMatch &end : kLineEnd.globalMatch(mStatus)) {
        shown += metrics.elidedText(mStatus.mid(from, end.capturedStart() - from), Qt::ElideMiddle,
                                    room) +
                 end.captured();
        from = end.capturedEnd();
    }
    shown += metrics.elidedText(mStatus.mid(from), Qt::ElideMiddle, room);
    lblTransferMsg->setText(shown);
    // A tip only when some line was shortened.
    lblTransferMsg->setToolTip(shown == mStatus ? QString() : mStatus);
}

void frmSend::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitStatus();
}
