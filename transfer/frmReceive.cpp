#include "transfer/frmReceive.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/ModNotices.h"
#include "core/NoticeLimiter.h"
#include "core/ReceivedItemStore.h"
#include "core/UserDirectory.h"
#include "core/WindowCascade.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "platform/Cp1252.h"
#include "platform/pim/PrivateFile.h"
#include "settings/frmUserOpt.h"
#include "transfer/ItemDataRead.h"
#include "transfer/ReceiveIdleWatch.h"
#include "transfer/TransferProtocol.h"
#include "transfer/TransferSocket.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTcpSocket>
#include <QUrl>
#include <QVBoxLayout>

namespace P = ItemTransferProtocol;

namespace {

const QString kTitle = QStringLiteral("File Transfer");
const QString kAccept = QStringLiteral("&Accept");
const QString kHide = QStringLiteral("&Hide");
const QString kOpenFolder = QStringLiteral("Open &Folder");
const QString kCancel = QStringLiteral("&Cancel");

// What the socket reads ahead of the file; beyond it the sender waits.
constexpr qint64 kReadBuffer = 1024 * 1024;
// Items of text are collected in memory and mails land unasked in the
// temporary folder and are read whole: both have a bound far above any real
// record or mail, and a larger one is refused when its header arrives.
constexpr qint64 kMaxTextItem = 8 * 1024 * 1024;
constexpr qint64 kMaxMailItem = 64 * 1024 * 1024;
constexpr int kTwipsPerPixel = WindowRegistry::kTwipsPerPixel;
// Far more items than anyone sends at once; a connection that carries more
// is broken off rather than filling the store.
constexpr int kMaxItemsPerConnection = 100;

bool isTextKind(const QString &kind)
{
    return kind == QLatin1String("Contact") || kind == QLatin1String("Calendar") ||
           kind == QLatin1String("Journal") || kind == QLatin1String("Task") ||
           kind == QLatin1String("Note");
}

// The offer moves 500 twips right and down of where the window stood, or back
// to 1000 twips when that would take it off the screen.
int offerCoordinate(int pos, int size, int screen)
{
    if (screen - size >= pos + 100 / kTwipsPerPixel)
        return pos + 500 / kTwipsPerPixel;
    return 1000 / kTwipsPerPixel;
}

} // namespace

frmReceive::frmReceive(AppContext &ctx)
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
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("File Transfer - Velmora"));
    for (QLabel *label : {lblTransferMsg, lblSize})
        label->setTextFormat(Qt::PlainText);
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

    saveDialog = [this](const QString &fileName, const QString &filter,
                        std::function<void(const QString &)> chosen) {
        auto *dialog = new QFileDialog(this, QString(), fileName, filter);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QFileDialog::fileSelected, this, chosen);
        dialog->open();
    };

    mIdle = new ReceiveIdleWatch(this, [this] { senderIdle(); });
    mPopKey = WindowRegistry::AddPopWindow(mCtx, this);
    QDir().mkpath(ReceivedFolder(mCtx));
}

frmReceive::~frmReceive()
{
    // The socket is a child: deleting it closes the connection, whose
    // "disconnected" must not reach this half-destroyed window.
    if (wnsFtpClient)
        wnsFtpClient->disconnect(this);
    WindowRegistry::RemovePopWindow(mCtx, mPopKey);
    CloseReceiveFile();
}

QString frmReceive::ReceivedFolder(const AppContext &ctx)
{
    return ModCommon::JoinPath(ctx.CurrentUser ? ctx.CurrentUser->DocumentsFolder : QString(),
                               QStringLiteral("Received files"));
}

QString frmReceive::SizeText(qint64 bytes)
{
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
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path.mid(dot + 1).trimmed();
    if (extension.isEmpty() || extension.contains(QLatin1Char('/')))
        return all;
    const QString type = QMimeDatabase().mimeTypeForFile(path).comment().left(80).trimmed();
    return QStringLiteral("%1 (*.%2);;%3").arg(type, extension, all);
}

void frmReceive::acceptConnection(QTcpSocket *socket)
{
    wnsFtpClient = socket;
    socket->setParent(this);
    socket->setReadBufferSize(kReadBuffer);
    bool v4 = false;
    const quint32 ip = socket->peerAddress().toIPv4Address(&v4);
    mPeer = v4 ? QHostAddress(ip).toString() : socket->peerAddress().toString();
    connect(socket, &QTcpSocket::readyRead, this, &frmReceive::wnsFtpClient_DataArrival);
    connect(socket, &QTcpSocket::errorOccurred, this, &frmReceive::wnsFtpClient_Error);
    connect(socket, &QTcpSocket::disconnected, this, &frmReceive::wnsFtpClient_Closed);
    mIdle->arm();
}

void frmReceive::notifyOnce(const QString &kind, const QString &text, PromptService::Icon icon)
{
    // A peer can make these as fast as it can connect: they are bounded like
    // every other notice a peer can cause.
    if (mCtx.PeerNotices->allow(mPeer, kind))
        mCtx.prompt().notify(text, kTitle, icon);
}

void frmReceive::senderIdle()
{
    if (mEnded || mDone || mStage == Stage::Offered || mStage == Stage::Storing)
        return;
    if (mItemKind == P::kFileKind && mStage == Stage::Receiving)
        tellIncomplete();
    else
        finish();
}

QString frmReceive::displayName() const
{
    return ModCommon::ProperCase(UserDirectory::GetUserDisplayName(mCtx, mPeer));
}

QString frmReceive::receivedPath() const
{
    return QDir(ReceivedFolder(mCtx)).filePath(cmdOpen->property("Tag").toString());
}

bool frmReceive::receivingData() const
{
    return mDataRequested && mBytesReceived < mItemSize;
}

void frmReceive::SendReplyCode(const QByteArray &code)
{
    if (wnsFtpClient)
        wnsFtpClient->write(code);
}

void frmReceive::wnsFtpClient_DataArrival()
{
    if (mStage == Stage::Storing)
        return;
    mIdle->arm();
    while (!mEnded && wnsFtpClient) {
        if (receivingData()) {
            if (!receiveData())
                return;
            continue;
        }
        mBuffer.append(wnsFtpClient->readAll());
        if (mBuffer.isEmpty() || !handleMessage())
            return;
    }
}

bool frmReceive::receiveData()
{
    // The item's bytes go from the socket into one buffer that is kept for
    // the whole transfer, behind the few bytes an earlier read left undecided,
    // and from there into the file: no copy per read beyond the socket's own.
    const qsizetype carried = mBuffer.size();
    const qint64 wanted = std::min(wnsFtpClient->bytesAvailable(), kReadBuffer);
    mReadPiece.resize(carried + wanted);
    std::copy(mBuffer.cbegin(), mBuffer.cend(), mReadPiece.begin());
    mBuffer.clear();
    const qint64 got = wanted > 0 ? wnsFtpClient->read(mReadPiece.data() + carried, wanted) : 0;
    mReadPiece.resize(carried + std::max<qint64>(got, 0));
    if (mReadPiece.isEmpty())
        return false;
    const QByteArrayView read(mReadPiece);
    const ItemDataRead::Split split = ItemDataRead::SplitRead(read, mBytesReceived, mItemSize);
    if (split.data > 0 && !takeData(read.first(split.data)))
        return false;
    if (split.cancel) {
        fail();
        return false;
    }
    mBuffer = read.sliced(split.data).toByteArray();
    return !split.wait;
}

// One message off the front of the buffer; false when it must wait for more.
bool frmReceive::handleMessage()
{
    if (mBuffer.size() < P::kCodeLength)
        return false;
    const QByteArray code = mBuffer.left(P::kCodeLength);
    if (code == P::kQuit || code == P::kBreak) {
        mBuffer.remove(0, P::kCodeLength);
        if (code == P::kBreak)
            fail();
        else
            endOfTransfer();
        return true;
    }
    if (code == P::kGreeting || code == P::kTransfer || code == P::kHeader) {
        // Messages with fields carry no length: the sender waits for an answer
        // after each, so one arrives alone.
        const QByteArray message = mBuffer;
        mBuffer.clear();
        if (code == P::kGreeting)
            checkIdentity(message);
        else if (mStage == Stage::Greeted)
            fail(); // nothing goes past the filters unchecked
        else if (code == P::kTransfer)
            startTransfer(message);
        else
            startItem(message);
        return true;
    }
    // Bytes nobody asked for. The data of an item without a kind is ignored.
    if (mStage != Stage::Greeted && mItemKind.isEmpty()) {
        mBuffer.clear();
        return false;
    }
    fail();
    return false;
}

void frmReceive::checkIdentity(const QByteArray &message)
{
    QString user = P::Field(message, 1, mCtx.wireCodePage());
    QString host = P::Field(message, 2, mCtx.wireCodePage());
    QString group = P::Field(message, 3, mCtx.wireCodePage());
    // A known user at this address is who the sender is, whatever he declares.
    if (const UserPtr *known = mCtx.Users.find(mPeer)) {
        user = (*known)->Username();
        host = (*known)->Hostname();
        group = (*known)->GroupName;
    }
    if (mCtx.UserOpt &&
        !UserOptForm(mCtx).AllowIncomingMsg(user + QLatin1Char('@') + host, group)) {
        SendReplyCode(P::kRefused);
        finish();
        return;
    }
    if (mStage == Stage::Greeted)
        mStage = Stage::Accepted;
    SendReplyCode(P::kAccepted);
}

void frmReceive::startTransfer(const QByteArray &message)
{
    // The sender's own address, not the one he writes into the header.
    mItemCount = std::max(0, P::Field(message, 2).toInt());
    mItemNumber = 1;
    setWindowTitle(QStringLiteral("Receiving from ") + displayName() +
                   QStringLiteral(" - Velmora"));
    SendReplyCode(P::kRequestHeader);
}

void frmReceive::startItem(const QByteArray &message)
{
    const std::optional<P::ItemHeaderFields> header =
        P::ParseItemHeader(message, mCtx.wireCodePage());
    if (!header || mStage == Stage::Offered || mStage == Stage::Receiving ||
        mItemNumber > kMaxItemsPerConnection) {
        fail();
        return;
    }
    // Only files are offered to the user; everything else would be stored
    // unasked, so it is taken only from a user this copy knows (and whom the
    // filters let through when he said who he is).
    if (header->kind != P::kFileKind && !header->kind.isEmpty() && !fromKnownUser()) {
        SendReplyCode(P::kRefused);
        finish();
        return;
    }
    const bool toFile = header->kind == P::kFileKind || header->kind == P::kMessageKind;
    const QString name = toFile ? ReceivedFile::PlainName(header->name) : header->name;
    const qint64 bound = header->kind == P::kMessageKind ? kMaxMailItem
                         : isTextKind(header->kind)      ? kMaxTextItem
                                                         : P::kMaxItemSize;
    if (header->size > bound) {
        SendReplyCode(P::kBreak);
        fail();
        return;
    }
    if (toFile && name.isEmpty()) {
        fail();
        return;
    }
    mItemKind = header->kind;
    mItemName = name;
    mItemSize = header->size;
    mBytesReceived = 0;
    mItemText.clear();
    mDataRequested = false;
    mFile.reset();
    lblTransferMsg->setText(
        QStringLiteral("Receiving Items %1 of %2").arg(mItemNumber).arg(mItemCount));
    if (mItemKind == P::kFileKind) {
        pbrProgress->setRange(0, 100);
        pbrProgress->setValue(0);
        offerFile();
        return;
    }
    if (isTextKind(mItemKind) || mItemKind == P::kMessageKind)
        pbrProgress->setRange(0, std::max(1, mItemCount));
    pbrProgress->setVisible(true);
    if (mItemKind == P::kMessageKind) {
        mFile = std::make_unique<ReceivedFile>();
        if (mCtx.MailItemFolder.isEmpty() || !mFile->open(mCtx.MailItemFolder, mItemName)) {
            fail();
            return;
        }
    }
    SendReplyCode(P::kRequestData);
    if (mItemKind.isEmpty())
        return;
    mDataRequested = true;
    mStage = Stage::Receiving;
    // An empty item is whole at once: no read would ever complete it.
    if (mItemSize == 0)
        completeItem();
}

void frmReceive::offerFile()
{
    mStage = Stage::Offered;
    mIdle->pause();
    show();
    const QSize screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry().size()
                             : QSize(1024, 768);
    // Two offers of one delivery would both start from the same corner.
    move(WindowCascade::FreeSpot(*this, QPoint(offerCoordinate(x(), width(), screen.width()),
                                               offerCoordinate(y(), height(), screen.height()))));
    lblSize->setText(SizeText(mItemSize));
    lblSize->setVisible(true);
    cmdHide->setText(kAccept);
    chkClose->setVisible(true);
    lblTransferMsg->setText(QStringLiteral("Receiving file ") + mItemName);
}

bool frmReceive::takeData(QByteArrayView bytes)
{
    mBytesReceived += bytes.size();
    if (mFile) {
        if (!mFile->write(bytes)) {
            fail();
            return false;
        }
    } else if (isTextKind(mItemKind)) {
        mItemText.append(bytes);
    }
    if (mItemKind == P::kFileKind)
        pbrProgress->setValue(int(qRound64(double(mBytesReceived) / double(mItemSize) * 100.0)));
    else
        pbrProgress->setValue(std::min(mItemNumber, pbrProgress->maximum()));
    if (mBytesReceived >= mItemSize)
        completeItem();
    return !mEnded;
}

void frmReceive::completeItem()
{
    mDataRequested = false;
    mStage = Stage::Accepted;
    if (mItemKind == P::kFileKind) {
        if (!mFile || !mFile->commit()) {
            fail();
            return;
        }
        cmdOpen->setProperty("Tag", mFile->name());
        cmdOpen->setVisible(true);
        cmdMoveTo->setVisible(true);
    } else if (mItemKind == P::kMessageKind) {
        if (!mFile || !mFile->commit()) {
            fail();
            return;
        }
        storeMail();
    } else if (mItemKind == QLatin1String("Contact") && mCtx.ItemStore) {
        storeContacts();
        return;
    } else {
        storeText();
    }
    ++mItemNumber;
    SendReplyCode(P::kItemDone);
    if (mItemKind == P::kMessageKind) {
        const QString temp = mFile->path();
        mFile.reset();
        if (mCtx.startForm)
            mCtx.startForm->DeleteTempFile(temp);
        else
            QFile::remove(temp);
    }
}

bool frmReceive::fromKnownUser() const
{
    return mCtx.Users.find(mPeer) != nullptr;
}

void frmReceive::storeMail()
{
    ReceivedItemStore *store = mCtx.ItemStore;
    if (!store)
        return;
    // A mail that cannot be read or stored is kept as it came; the sender
    // still hears that it arrived whole.
    if (!store->ImportReceivedMail(mFile->path(), mPeer))
        keepReceived(mFile->path(), QByteArray());
}

void frmReceive::storeText()
{
    ReceivedItemStore *store = mCtx.ItemStore;
    const QByteArray raw = mItemText;
    mItemText.clear();
    if (!store)
        return;
    const QString text = Cp1252::toUnicode(raw);
    bool stored = true;
    if (mItemKind == QLatin1String("Contact"))
        stored = store->ImportContacts(text);
    else if (mItemKind == QLatin1String("Calendar"))
        stored = store->ImportAppointment(text);
    else if (mItemKind == QLatin1String("Journal"))
        stored = store->SaveJournalDetails(text);
    else if (mItemKind == QLatin1String("Task"))
        stored = store->ImportTask(text);
    else if (mItemKind == QLatin1String("Note"))
        stored = store->ImportNote(text);
    if (!stored)
        keepReceived(QString(), raw);
}

void frmReceive::keepReceived(const QString &sourcePath, QByteArray bytes)
{
    if (!sourcePath.isEmpty()) {
        QFile source(sourcePath);
        bytes = source.open(QIODevice::ReadOnly) ? source.read(kMaxMailItem) : QByteArray();
    }
    KeepUnstored(mCtx, mPeer, mItemKind, bytes);
}

void frmReceive::KeepUnstored(AppContext &ctx, const QString &peer, const QString &kind,
                              const QByteArray &bytes)
{
    const QString extension = kind == P::kMessageKind ? QStringLiteral("eml") : kind;
    const QString stamp =
        kind + QLatin1Char(' ') + ctx.clock().now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QDir folder(ReceivedFolder(ctx));
    QString name = stamp + QLatin1Char('.') + extension;
    for (int n = 2; QFileInfo::exists(folder.filePath(name)) && n < 1000; ++n)
        name = QStringLiteral("%1 (%2).%3").arg(stamp).arg(n).arg(extension);
    const bool kept =
        QDir().mkpath(folder.path()) && PrivateFile::write(folder.filePath(name), bytes);
    const QString display = ModCommon::ProperCase(UserDirectory::GetUserDisplayName(ctx, peer));
    const QString sender = display.isEmpty() ? peer : display;
    QString text = QStringLiteral("The %1 item from %2 could not be stored.").arg(kind, sender);
    text += kept ? QStringLiteral(" It was kept in Received files as ") + name + QLatin1Char('.')
                 : QStringLiteral(" It could not be kept either.");
    // A peer can make these as fast as he can send items.
    if (ctx.PeerNotices->allow(peer, QStringLiteral("not stored")))
        ctx.prompt().notify(text, kTitle, PromptService::Icon::Information);
}

void frmReceive::storeContacts()
{
    // Every card is a durable write of its own: the store writes them away
    // from this thread, and the sender hears "CSE" only once they are written,
    // as after any other item. Reads wait in the socket meanwhile.
    mStage = Stage::Storing;
    mIdle->pause();
    const QByteArray raw = std::exchange(mItemText, {});
    const QPointer<frmReceive> self(this);
    AppContext &ctx = mCtx;
    const QString peer = mPeer;
    const QString kind = mItemKind;
    mCtx.ItemStore->ImportContactsThen(Cp1252::toUnicode(raw),
                                       [self, &ctx, peer, kind, raw](bool stored) {
                                           // What could not be stored is kept even when the window
                                           // has gone.
                                           if (!stored)
                                               KeepUnstored(ctx, peer, kind, raw);
                                           if (self)
                                               self->contactsStored();
                                       });
}

void frmReceive::contactsStored()
{
    if (mEnded || mStage != Stage::Storing)
        return;
    mStage = Stage::Accepted;
    ++mItemNumber;
    SendReplyCode(P::kItemDone);
    mIdle->arm();
    // What the sender sent meanwhile, after the read that completed the item.
    QMetaObject::invokeMethod(this, &frmReceive::wnsFtpClient_DataArrival, Qt::QueuedConnection);
}

void frmReceive::endOfTransfer()
{
    if (mItemKind != P::kFileKind) {
        const QString kind = mItemKind;
        const bool received = mItemNumber > 1;
        finish();
        if (received)
            ModNotices::ShowGreetings(mCtx, displayName(), kind, 2);
        return;
    }
    // An accepted empty file is whole without a byte of data.
    if (mStage == Stage::Receiving && mItemSize == 0 && mFile && mFile->isOpen())
        completeItem();
    if (mEnded)
        return;
    if (cmdOpen->isHidden()) {
        tellIncomplete();
        return;
    }
    if (chkClose->isChecked()) {
        finish();
        return;
    }
    showResult();
}

void frmReceive::showResult()
{
    mDone = true;
    mStage = Stage::Done;
    mIdle->pause();
    show();
    cmdHide->setText(kOpenFolder);
    cmdCancel->setText(QStringLiteral("&Close"));
    cmdOpen->setVisible(true);
    cmdMoveTo->setVisible(true);
    lblTransferMsg->setText(QStringLiteral("File : ") + cmdOpen->property("Tag").toString() +
                            QStringLiteral(" received successfully!"));
    lblSize->clear();
}

void frmReceive::tellIncomplete()
{
    const QString name = mItemName;
    finish();
    notifyOnce(QStringLiteral("incomplete"),
               QStringLiteral("File : ") + name + QStringLiteral(" was not received completely!"),
               PromptService::Icon::Information);
}

void frmReceive::cmdHide_Click()
{
    const QString role = cmdHide->text();
    if (role == kAccept) {
        if (mStage != Stage::Offered)
            return;
        mFile = std::make_unique<ReceivedFile>();
        if (!mFile->open(ReceivedFolder(mCtx), mItemName)) {
            SendReplyCode(P::kBreak);
            fail();
            return;
        }
        cmdHide->setText(kHide);
        mStage = Stage::Receiving;
        mDataRequested = true;
        pbrProgress->setVisible(true);
        mIdle->arm();
        SendReplyCode(P::kRequestData);
        // Data that came in while the user made up his mind waits in the buffer.
        wnsFtpClient_DataArrival();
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
    if (cmdCancel->text() == kCancel)
        SendReplyCode(P::kBreak);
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
    const QPointer<frmReceive> self(this);
    saveDialog(cmdOpen->property("Tag").toString(), MoveFilter(source),
               [self, source](const QString &target) {
                   if (!self || target.isEmpty())
                       return;
                   // The dialog asked before a file would be replaced.
                   if (QFileInfo::exists(target) && target != source)
                       QFile::remove(target);
                   QFile::rename(source, target);
                   if (self->mDone)
                       self->finish();
               });
}

void frmReceive::closeEvent(QCloseEvent *event)
{
    // Closing the window by its frame cancels a transfer still under way.
    if (!mEnded && !mDone && cmdCancel->text() == kCancel && mStage != Stage::Greeted)
        SendReplyCode(P::kBreak);
    if (!mEnded)
        finish();
    event->accept();
}

void frmReceive::wnsFtpClient_Error()
{
    if (mEnded || mDone || !wnsFtpClient)
        return;
    // The sender going away is not a failure of the socket; see Closed.
    if (wnsFtpClient->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    const QString sender = ModCommon::ProperCase(UserDirectory::UserNameByHost(mCtx, mPeer)) +
                           QLatin1Char('@') + ModCommon::ProperCase(mPeer);
    finish();
    notifyOnce(QStringLiteral("socket error"),
               QStringLiteral("Socket Error Receiving from ") + sender,
               PromptService::Icon::Critical);
}

void frmReceive::wnsFtpClient_Closed()
{
    if (mEnded || mDone)
        return;
    // A sender that goes without a word takes his transfer with him; a file
    // that arrived whole is still shown as received.
    if (mItemKind == P::kFileKind && mStage != Stage::Greeted) {
        endOfTransfer();
        return;
    }
    finish();
}

void frmReceive::CloseReceiveFile()
{
    // A file that is not whole never keeps a name of its own.
    if (mFile && mFile->isOpen())
        mFile->discard();
}

void frmReceive::fail()
{
    finish();
}

void frmReceive::finish()
{
    if (mEnded)
        return;
    mEnded = true;
    CloseReceiveFile();
    TransferSocket::CloseGracefully(wnsFtpClient, mCtx.lifetime());
    wnsFtpClient = nullptr;
    hide();
    deleteLater();
}
