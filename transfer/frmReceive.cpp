/*
 * Shows one incoming item transfer that a ReceiveSession carries out. The session's signals
 * reshape the labels, the bar and the buttons, and the buttons call back into the session. cmdHide
 * serves as Accept, Hide or Open Folder and cmdCancel as Cancel or Close, so the click handlers
 * choose by the caption shown. The status line is kept as three parts in mStatus so a resize can
 * fit it again. The session's end, Cancel and the window frame all lead to finish, which runs
 * once.
 */
#include "transfer/frmReceive.h"

#include "core/AppContext.h"
#include "core/WindowCascade.h"
#include "core/WindowRegistry.h"
#include "platform/Twips.h"
#include "transfer/ReceiveSession.h"
#include "transfer/ReceivedFile.h"
#include "transfer/TransferProtocol.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace P = ItemTransferProtocol;

namespace {

const QString kAccept = QStringLiteral("&Accept");
const QString kHide = QStringLiteral("&Hide");
const QString kOpenFolder = QStringLiteral("Open &Folder");
const QString kCancel = QStringLiteral("&Cancel");
// About what a screen shows in a second: 25 pictures.
constexpr int kProgressPace = 40;
// The offer moves 500 twips right and down of where the window stood, or back
// to 1000 twips when that would take it off the screen.
int offerCoordinate(int pos, int size, int screen)
{
    // screen - size is the farthest start that still shows the whole window. The window moves on
    // only when its start plus a 100-twip margin stays within that; otherwise it goes to a fixed
    // 1000 twips, wherever it stood.
    if (screen - size >= pos + Twips::ToPixels(100))
        return pos + Twips::ToPixels(500);
    return Twips::ToPixels(1000);
}

} // namespace

frmReceive::frmReceive(AppContext &ctx, ReceiveQuota &quota, const ReceiveIdleWatch::Limits &limits)
    : QWidget(nullptr, Qt::Window)
    , lblTransferMsg(new QLabel(QStringLiteral("Receiving"), this))
    , lblSize(new QLabel(this))
    , pbrProgress(new QProgressBar(this))
    , cmdHide(new QPushButton(kHide, this))
    , cmdCancel(new QPushButton(kCancel, this))
    , cmdOpen(new QPushButton(QStringLiteral("&Open"), this))
    , cmdMoveTo(new QPushButton(QStringLiteral("&Move to..."), this))
    , chkClose(new QCheckBox(QStringLiteral("Close this &Dialog box when completed."), this))
    , mCtx(ctx)
    , mSession(new ReceiveSession(ctx, quota, limits, this))
{
    // A window closed by its frame deletes itself, and finish deletes it with deleteLater, so
    // either way the destructor runs and leaves the registry.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("File Transfer - Velmora"));
    // Plain text, so a file name that looks like markup is shown as typed.
    for (QLabel *label : {lblTransferMsg, lblSize})
        label->setTextFormat(Qt::PlainText);
    // The status fits itself to the window, never the window to the status.
    lblTransferMsg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblTransferMsg->setObjectName(QStringLiteral("lblTransferMsg"));
    lblSize->setObjectName(QStringLiteral("lblSize"));
    pbrProgress->setObjectName(QStringLiteral("pbrProgress"));
    cmdHide->setObjectName(QStringLiteral("cmdHide"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdMoveTo->setObjectName(QStringLiteral("cmdMoveTo"));
    chkClose->setObjectName(QStringLiteral("chkClose"));
    pbrProgress->setRange(0, 100);
    pbrProgress->setVisible(false);
    lblSize->setVisible(false);
    cmdOpen->setVisible(false);
    cmdMoveTo->setVisible(false);
    chkClose->setVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdMoveTo);
    buttons->addStretch();
    buttons->addWidget(cmdHide);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTransferMsg);
    layout->addWidget(lblSize);
    layout->addWidget(chkClose);
    layout->addWidget(pbrProgress);
    layout->addLayout(buttons);
    resize(420, 170);

    connect(cmdHide, &QPushButton::clicked, this, &frmReceive::cmdHide_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmReceive::cmdCancel_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frmReceive::cmdOpen_Click);
    connect(cmdMoveTo, &QPushButton::clicked, this, &frmReceive::cmdMoveTo_Click);

    // The default dialog opens window-modal without blocking and deletes itself when closed.
    // chosen is called only from fileSelected, so a cancelled dialog answers nothing.
    saveDialog = [this](const QString &fileName, const QString &filter,
                        std::function<void(const QString &)> chosen) {
        auto *dialog = new QFileDialog(this, QString(), fileName, filter);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QFileDialog::fileSelected, this, chosen);
        dialog->open();
    };

    connect(mSession, &ReceiveSession::transferStarted, this, [this] {
        setWindowTitle(QStringLiteral("Receiving from ") + mSession->senderName() +
                       QStringLiteral(" - Velmora"));
    });
    connect(mSession, &ReceiveSession::itemStarted, this, &frmReceive::itemStarted);
    connect(mSession, &ReceiveSession::fileOffered, this, &frmReceive::offerFile);
    connect(mSession, &ReceiveSession::offerChanged, this,
            [this](const QString &name, qint64 size) {
                lblSize->setText(SizeText(size));
                setStatus(QStringLiteral("Receiving file "), name);
            });
    // Single-shot: catchUpProgress restarts it only when it paints a new value, so the pacing
    // stops by itself once the bar is current.
    mProgressPace.setSingleShot(true);
    mProgressPace.setInterval(kProgressPace);
    connect(&mProgressPace, &QTimer::timeout, this, &frmReceive::catchUpProgress);
    connect(mSession, &ReceiveSession::progress, this, &frmReceive::showProgress);
    connect(mSession, &ReceiveSession::fileArrived, this, &frmReceive::fileArrived);
    connect(mSession, &ReceiveSession::fileTransferDone, this, &frmReceive::transferDone);
    connect(mSession, &ReceiveSession::offerWithdrawn, this, &frmReceive::offerWithdrawn);
    connect(mSession, &ReceiveSession::finished, this, &frmReceive::finish);
    mPopKey = WindowRegistry::AddPopWindow(mCtx, this);
}

frmReceive::~frmReceive()
{
    // The session is a child: what it tells while it goes must not reach
    // this half-destroyed window.
    mSession->disconnect(this);
    mSession->close();
    WindowRegistry::RemovePopWindow(mCtx, mPopKey);
}

QString frmReceive::ReceivedFolder(const AppContext &ctx)
{
    return ReceiveSession::ReceivedFolder(ctx);
}

ReceiveIdleWatch &frmReceive::idleWatch()
{
    return mSession->idleWatch();
}

QString frmReceive::SizeText(qint64 bytes)
{
    // Below 1024 the exact count is shown; above it, kilobytes to one decimal and never a larger
    // unit. 1536 gives "1.5 KB", 1023 gives "1023 bytes", and 5 MiB gives 5120.0, chopped to
    // "5120. KB".
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    QString text = QString::number(double(bytes) / 1024.0, 'f', 1);
    // One decimal, a zero decimal left out but its point kept: "2. KB".
    if (text.endsWith(QLatin1String(".0")))
        text.chop(1);
    return text + QStringLiteral(" KB");
}

QString frmReceive::MoveFilter(const QString &path)
{
    const QString all = QStringLiteral("All files (*)");
    // The extension is what follows the last dot of the whole path. A dot only in a folder name
    // leaves a slash in it, and the filter falls back to all files: "/a.b/readme" gives "All files
    // (*)", while "/a/report.pdf" gives the type's description with "(*.pdf)", then all files.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path.mid(dot + 1).trimmed();
    if (extension.isEmpty() || extension.contains(QLatin1Char('/')))
        return all;
    const QString type = QMimeDatabase().mimeTypeForFile(path).comment().left(80).trimmed();
    return QStringLiteral("%1 (*.%2);;%3").arg(type, extension, all);
}

void frmReceive::acceptConnection(QTcpSocket *socket)
{
    mSession->attach(socket);
}

bool frmReceive::transferEnded() const
{
    return mSession->ended();
}

void frmReceive::takeWaiting()
{
    mSession->takeWaiting();
}

QString frmReceive::receivedPath() const
{
    return QDir(ReceivedFolder(mCtx)).filePath(cmdOpen->property("Tag").toString());
}

void frmReceive::setStatus(const QString &before, const QString &name, const QString &after)
{
    mStatus = {before, name, after};
    fitStatus();
}

void frmReceive::fitStatus()
{
    // A long file name is shortened in its middle so the window keeps its
    // width and its buttons stay on the screen; the whole text is the tip.
    const auto &[before, name, after] = mStatus;
    if (name.isEmpty()) {
        // Nothing to shorten: no need to lay the window out and measure, at
        // every item of a transfer.
        lblTransferMsg->setText(before + after);
        lblTransferMsg->setToolTip(QString());
        return;
    }
    // Measured in the label's laid-out width, also before the window shows.
    layout()->activate();
    const QFontMetrics metrics(lblTransferMsg->font());
    const int room =
        lblTransferMsg->contentsRect().width() - metrics.horizontalAdvance(before + after);
    // When the fixed texts alone fill the label, room is clamped to zero and the name is shortened
    // as far as elidedText goes.
    const QString shown = metrics.elidedText(name, Qt::ElideMiddle, std::max(room, 0));
    lblTransferMsg->setText(before + shown + after);
    lblTransferMsg->setToolTip(shown == name ? QString() : before + name + after);
}

void frmReceive::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitStatus();
}

void frmReceive::itemStarted(int number, int count, const QString &kind)
{
    setStatus(QStringLiteral("Receiving Items %1 of %2").arg(number).arg(count));
    // A paced value still pending from the last item must not land on this one. mProgress is set
    // to the bar's value below, so no catch-up waits.
    mProgressPace.stop();
    // A file's bar runs 0 to 100 from empty and stays hidden until Accept. A text or message item
    // gets 0 to count, at least 1, and shows at once. Any other kind keeps its last range and
    // shows.
    if (kind == P::kFileKind) {
        pbrProgress->setRange(0, 100);
        pbrProgress->setValue(0);
    } else {
        if (P::IsTextKind(kind) || kind == P::kMessageKind)
            pbrProgress->setRange(0, std::max(1, count));
        pbrProgress->setVisible(true);
    }
    mProgress = pbrProgress->value();
}

void frmReceive::offerFile(const QString &name, qint64 size)
{
    // Shown first, so x, y, width and height below are those of the shown window.
    show();
    const QSize screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry().size()
                             : QSize(1024, 768);
    // Two offers of one delivery would both start from the same corner.
    move(WindowCascade::FreeSpot(*this, QPoint(offerCoordinate(x(), width(), screen.width()),
                                               offerCoordinate(y(), height(), screen.height()))));
    lblSize->setText(SizeText(size));
    lblSize->setVisible(true);
    // The caption now reads Accept, and cmdHide_Click goes by it.
    cmdHide->setText(kAccept);
    chkClose->setVisible(true);
    setStatus(QStringLiteral("Receiving file "), name);
}

void frmReceive::showProgress(int value)
{
    mProgress = value;
    // Take values 1, 2 and 3 within one interval. 1 is painted and starts the timer, while 2 and 3
    // are only stored. The timeout paints 3 and restarts the timer. The next timeout finds the bar
    // current and lets the timer stop, so a later value paints at once.
    if (!mProgressPace.isActive())
        catchUpProgress();
}

void frmReceive::catchUpProgress()
{
    if (pbrProgress->value() == mProgress)
        return;
    pbrProgress->setValue(mProgress);
    mProgressPace.start();
}

void frmReceive::fileArrived(const QString &name)
{
    // Stopping the pace and catching up at once shows the file's last value without waiting out
    // the interval.
    mProgressPace.stop();
    catchUpProgress();
    cmdOpen->setProperty("Tag", name);
    cmdOpen->setVisible(true);
    cmdMoveTo->setVisible(true);
}

void frmReceive::transferDone()
{
    // With the box checked, the window closes on success; otherwise it stays to show the result.
    if (chkClose->isChecked())
        finish();
    else
        showResult();
}

void frmReceive::showResult()
{
    // mDone makes Open Folder, Open and a successful Move close the window once used, and keeps
    // the frame's close from cancelling.
    mDone = true;
    show();
    cmdHide->setText(kOpenFolder);
    // As Close, the button no longer cancels in cmdCancel_Click or closeEvent.
    cmdCancel->setText(QStringLiteral("&Close"));
    cmdOpen->setVisible(true);
    cmdMoveTo->setVisible(true);
    setStatus(QStringLiteral("File : "), cmdOpen->property("Tag").toString(),
              QStringLiteral(" received successfully!"));
    lblSize->clear();
}

void frmReceive::offerWithdrawn()
{
    show();
    cmdHide->setVisible(false);
    chkClose->setVisible(false);
    lblSize->setText(QStringLiteral("Ask the sender to send it again."));
    cmdCancel->setText(QStringLiteral("&Close"));
    setStatus(QStringLiteral("File : "), mSession->itemName(),
              QStringLiteral(" was not accepted in time."));
}

void frmReceive::cmdHide_Click()
{
    const QString role = cmdHide->text();
    if (role == kAccept) {
        // With no offer held by the session, the click does nothing and the caption stays Accept.
        if (!mSession->offered())
            return;
        cmdHide->setText(kHide);
        pbrProgress->setVisible(true);
        mSession->acceptOffer();
    } else if (role == kHide) {
        hide();
    } else if (role == kOpenFolder) {
        mCtx.launcher().openUrl(QUrl::fromLocalFile(ReceivedFolder(mCtx)));
        if (mDone)
            finish();
    }
}

void frmReceive::cmdCancel_Click()
{
    // The session is cancelled only while the caption reads Cancel; as Close, the window only ends
    // by finish.
    if (cmdCancel->text() == kCancel)
        mSession->cancel();
    finish();
}

void frmReceive::cmdOpen_Click()
{
    const QString path = receivedPath();
    // A program or script is shown in its folder, never started from here.
    const QString target = ReceivedFile::IsProgram(path) ? ReceivedFolder(mCtx) : path;
    mCtx.launcher().openUrl(QUrl::fromLocalFile(target));
    if (mDone)
        finish();
}

void frmReceive::cmdMoveTo_Click()
{
    const QString source = receivedPath();
    // The dialog answers later, and finish or a close may have deleted the window by then. The
    // guarded pointer is then null and the answer is dropped, as is an empty path.
    const QPointer<frmReceive> self(this);
    saveDialog(cmdOpen->property("Tag").toString(), MoveFilter(source),
               [self, source](const QString &target) {
                   if (self && !target.isEmpty())
                       self->moveReceived(source, target);
               });
}

void frmReceive::moveReceived(const QString &source, const QString &target)
{
    // The dialog asked before a file would be replaced.
    const QString error = ReceivedFile::MoveTo(source, target);
    if (!error.isEmpty()) {
        // The file stays where it is, and so does the window that names it.
        mCtx.prompt().notify(QStringLiteral("File : ") + QFileInfo(source).fileName() +
                                 QStringLiteral(" could not be moved to ") +
                                 QDir::toNativeSeparators(target) + QStringLiteral(" (") + error +
                                 QStringLiteral("). It is still in Received files."),
                             QStringLiteral("File Transfer"), PromptService::Icon::Information);
        return;
    }
    // A move before the transfer ends leaves the window open to follow the rest; after the result,
    // it closes.
    if (mDone)
        finish();
}

void frmReceive::closeEvent(QCloseEvent *event)
{
    // Closing the window by its frame cancels a transfer still under way.
    if (!mEnded && !mDone && cmdCancel->text() == kCancel && !mSession->greeted())
        mSession->cancel();
    if (!mEnded)
        finish();
    event->accept();
}

void frmReceive::finish()
{
    // The session's end, transferDone, the buttons and closeEvent can each reach finish, some one
    // after another. mEnded makes the close and the deletion happen once.
    if (mEnded)
        return;
    mEnded = true;
    mSession->close();
    hide();
    // Deleted later, because finish often runs inside a slot of this window or a signal of its
    // session, and those must return first.
    deleteLater();
}
