#include "transfer/ReceiveSession.h"

#include "transfer/TransferLog.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/ModNotices.h"
#include "core/NoticeLimiter.h"
#include "core/ReceivedItemStore.h"
#include "core/RepeatedWarnings.h"
#include "core/UserDirectory.h"
#include "core/frmStart.h"
#include "platform/pim/PrivateFile.h"
#include "settings/frmUserOpt.h"
#include "transfer/ItemDataRead.h"
#include "transfer/ReceiveIdleWatch.h"
#include "transfer/TransferProtocol.h"
#include "transfer/TransferSocket.h"
#include "transfer/records/OutlookItemRecord.h"

#include <QDir>
#include <QPointer>
#include <QTcpSocket>

#include <sys/socket.h>

namespace P = ItemTransferProtocol;

namespace {

const QString kTitle = QStringLiteral("File Transfer");

// What the socket reads ahead of the file; beyond it the sender waits.
constexpr qint64 kReadBuffer = 1024 * 1024;
// Reads of item data in one turn of the event loop at most.
constexpr qint64 kReadsPerTurn = 16;
// Items of text are collected in memory and mails land unasked in the
// temporary folder and are read whole: both have a bound far above any real
// record or mail, and a larger one is refused when its header arrives.
constexpr qint64 kMaxTextItem = 32 * 1024 * 1024;
constexpr qint64 kMaxMailItem = 64 * 1024 * 1024;
// Far more items than anyone sends at once; a connection that carries more
// is broken off rather than filling the store.
constexpr int kMaxItemsPerConnection = 100;
// Far above any identity or header: beyond it the bytes are no message.
constexpr qsizetype kMaxMessage = 64 * 1024;

} // namespace

ReceiveSession::ReceiveSession(AppContext &ctx, ReceiveQuota &quota,
                               const ReceiveIdleWatch::Limits &limits, QObject *parent)
    : QObject(parent)
    , mCtx(ctx)
    , mQuota(quota)
{
    mIdle = new ReceiveIdleWatch(
        this, limits, [this] { senderIdle(); }, [this] { offerUnanswered(); });
    mSettle.setSingleShot(true);
    mSettle.setInterval(limits.settleMs);
    connect(&mSettle, &QTimer::timeout, this, &ReceiveSession::messageSettled);
    QDir().mkpath(ReceivedFolder(mCtx));
}

ReceiveSession::~ReceiveSession()
{
    close();
}

QString ReceiveSession::ReceivedFolder(const AppContext &ctx)
{
    return ModCommon::JoinPath(ctx.CurrentUser ? ctx.CurrentUser->DocumentsFolder : QString(),
                               QStringLiteral("Received files"));
}

void ReceiveSession::attach(QTcpSocket *socket)
{
    mSocket = socket;
    socket->setParent(this);
    socket->setReadBufferSize(kReadBuffer);
    bool v4 = false;
    const quint32 ip = socket->peerAddress().toIPv4Address(&v4);
    mPeer = v4 ? QHostAddress(ip).toString() : socket->peerAddress().toString();
    connect(socket, &QTcpSocket::readyRead, this, &ReceiveSession::readSocket);
    connect(socket, &QTcpSocket::errorOccurred, this, &ReceiveSession::socketError);
    connect(socket, &QTcpSocket::disconnected, this, &ReceiveSession::socketClosed);
    mIdle->arm();
    mIdle->itemDue();
}

QString ReceiveSession::displayName() const
{
    return ModCommon::ProperCase(UserDirectory::GetUserDisplayName(mCtx, mPeer));
}

QString ReceiveSession::senderName() const
{
    // A sender this copy does not know has no name of his own: his address is
    // who he is.
    const QString name = displayName();
    return name.isEmpty() ? mPeer : name;
}

void ReceiveSession::notifyOnce(const QString &kind, const QString &text, PromptService::Icon icon)
{
    // A peer can make these as fast as it can connect: they are bounded like
    // every other notice a peer can cause.
    mCtx.PeerNotices->show(mCtx.prompt(), mPeer, kind, text, kTitle, icon);
}

void ReceiveSession::senderIdle()
{
    if (mEnded || mStage == Stage::Done || mStage == Stage::Offered || mStage == Stage::Storing)
        return;
    // A cancel the sender did not follow by going is his cancel all the same.
    if (mBreakHeld)
        fail();
    else if (mItemKind == P::kFileKind && mStage == Stage::Receiving)
        tellIncomplete();
    else
        fail();
}

bool ReceiveSession::receivingData() const
{
    return mDataRequested && mBytesReceived < mItemSize;
}

void ReceiveSession::reply(const QByteArray &code)
{
    if (!mSocket)
        return;
    mSocket->write(code);
    mBreakSent = mBreakSent || code == P::kBreak;
    // Whatever this copy answers, it is the sender's turn again.
    mIdle->arm();
}

void ReceiveSession::readSocket()
{
    if (mStage == Stage::Storing)
        return;
    // A fast sender does not keep the window's thread: after this much the
    // socket says again when there is more.
    qint64 budget = kReadsPerTurn;
    while (!mEnded && mSocket) {
        if (receivingData()) {
            if (--budget < 0 || !receiveData())
                return;
            continue;
        }
        const QByteArray read = mSocket->readAll();
        mBuffer.append(read);
        if (mBuffer.isEmpty() || !handleMessage(!read.isEmpty()))
            return;
    }
}

void ReceiveSession::takeWaiting()
{
    if (mEnded || !mSocket || mStage == Stage::Storing || receivingData() || !socketReadable())
        return;
    // What the socket object holds comes first, then what the system holds;
    // between two items a sender says no more than a message at a time.
    mBuffer.append(mSocket->readAll());
    QByteArray waiting(kMaxMessage, Qt::Uninitialized);
    const ssize_t got = ::recv(int(mSocket->socketDescriptor()), waiting.data(),
                               size_t(waiting.size()), MSG_DONTWAIT);
    if (got > 0)
        mBuffer.append(waiting.constData(), got);
    if (!mBuffer.isEmpty() && handleMessage(got > 0))
        readSocket();
}

void ReceiveSession::messageSettled()
{
    mSettled = true;
    readSocket();
    mSettled = false;
}

bool ReceiveSession::receiveData()
{
    const qint64 got = mFile && mToFile.usable() ? readToFile() : readToMemory();
    if (got < 0)
        return false;
    const qint64 read = mReadInFile + mReadPiece.size();
    if (read == 0)
        return false;
    const ItemDataRead::Split split = ItemDataRead::SplitTail(
        QByteArrayView(mReadPiece).last(std::min<qsizetype>(P::kCodeLength, mReadPiece.size())),
        read, mBytesReceived, mItemSize);
    const qsizetype decided = qsizetype(split.data - mReadInFile);
    // Only the item's own bytes show that the sender is getting on.
    mIdle->progress(split.data);
    mBreakHeld = split.wholeBreak;
    if (split.data > 0 && !takeData(mReadInFile, QByteArrayView(mReadPiece).first(decided)))
        return false;
    mBuffer = QByteArrayView(mReadPiece).sliced(decided).toByteArray();
    // Nothing came for an item still arriving: wait for the socket to say
    // there is more.
    return !split.wait && (got > 0 || !receivingData());
}

bool ReceiveSession::socketReadable() const
{
    return mSocket->socketDescriptor() >= 0 && mSocket->state() == QAbstractSocket::ConnectedState;
}

qint64 ReceiveSession::readToMemory()
{
    // The item's bytes go from the system straight into one buffer that is
    // kept for the whole transfer, behind the few bytes an earlier read left
    // undecided and what the socket object already holds, and from there
    // into the file.
    const qsizetype carried = mBuffer.size();
    mReadPiece.resize(carried + kReadBuffer);
    std::copy(mBuffer.cbegin(), mBuffer.cend(), mReadPiece.begin());
    mBuffer.clear();
    char *const at = mReadPiece.data() + carried;
    qint64 got = std::max<qint64>(mSocket->read(at, kReadBuffer), 0);
    if (got < kReadBuffer && socketReadable()) {
        // An end or an error is left for the socket object to see.
        const ssize_t direct = ::recv(int(mSocket->socketDescriptor()), at + got,
                                      size_t(kReadBuffer - got), MSG_DONTWAIT);
        got += std::max<ssize_t>(direct, 0);
    }
    mReadPiece.resize(carried + got);
    mReadInFile = 0;
    return got;
}

qint64 ReceiveSession::readToFile()
{
    // The few bytes an earlier read left undecided and what the socket object
    // already holds come first; the system moves the rest into the file
    // itself and hands back only the last bytes, which may be a cancel.
    QByteArray head = std::exchange(mBuffer, {});
    const QByteArray held = mSocket->read(mSocket->bytesAvailable());
    head += held;
    const qint64 room = mItemSize - mBytesReceived - head.size();
    if (room <= 0 || !socketReadable()) {
        mReadPiece = head;
        mReadInFile = 0;
        return held.size();
    }
    const SocketToFile::Moved moved =
        mToFile.move(int(mSocket->socketDescriptor()), mFile->descriptor(), head,
                     std::min(room, kReadBuffer), P::kCodeLength);
    if (moved.status == SocketToFile::Status::Refused) {
        mBuffer = head;
        return held.size() + readToMemory();
    }
    if (moved.status == SocketToFile::Status::WriteFailed) {
        writeFailed();
        return -1;
    }
    mReadPiece = moved.tail;
    mReadInFile = head.size() + moved.taken - moved.tail.size();
    return held.size() + moved.taken;
}

void ReceiveSession::setDataRequested(bool requested)
{
    mDataRequested = requested;
    // While an item's bytes come, the socket object keeps only a byte ahead:
    // the rest is read straight from the system by receiveData.
    if (mSocket)
        mSocket->setReadBufferSize(requested ? 1 : kReadBuffer);
}

bool ReceiveSession::waitForFields(const QByteArray &message, bool fresh)
{
    if (!P::HasItsFields(message) && !mSettled) {
        if (fresh || !mSettle.isActive())
            mSettle.start();
        return false;
    }
    mSettled = false;
    mSettle.stop();
    return true;
}

bool ReceiveSession::handleMessage(bool fresh)
{
    if (mHeaderTail) {
        const auto digit = [](char c) {
            return c >= '0' && c <= '9';
        };
        const auto end = std::find_if_not(mBuffer.cbegin(), mBuffer.cend(), digit);
        mBuffer.remove(0, end - mBuffer.cbegin());
        if (mBuffer.isEmpty())
            return false;
        mHeaderTail = false;
    }
    // The rest of an offered file's header, cut short after its size had
    // begun: the sender says nothing else before the user answers but a
    // goodbye or a cancel.
    const QByteArray lead = mBuffer.left(P::kCodeLength);
    if (mStage == Stage::Offered && !P::kQuit.startsWith(lead) && !P::kBreak.startsWith(lead))
        return continueOffer(fresh);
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
        if (mBuffer.size() > kMaxMessage) {
            fail();
            return false;
        }
        // Messages with fields carry no length: the sender waits for an answer
        // after each, so one arrives alone, though perhaps in pieces.
        if (!waitForFields(mBuffer, fresh))
            return false;
        const QByteArray message = std::exchange(mBuffer, {});
        // The total that ends a transfer header is read by nobody; what is
        // left of it may still come ahead of the first item header.
        mHeaderTail = code == P::kTransfer;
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

void ReceiveSession::checkIdentity(const QByteArray &message)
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
        qCWarning(lcTransfer, "item transfer from %s refused: %s@%s is filtered out",
                  qUtf8Printable(mPeer), qUtf8Printable(user), qUtf8Printable(host));
        reply(P::kRefused);
        fail();
        return;
    }
    if (mStage == Stage::Greeted)
        mStage = Stage::Accepted;
    reply(P::kAccepted);
}

void ReceiveSession::startTransfer(const QByteArray &message)
{
    // The sender's own address, not the one he writes into the header.
    mItemCount = std::max(0, P::Field(message, 2).toInt());
    mItemNumber = 1;
    emit transferStarted();
    reply(P::kRequestHeader);
}

void ReceiveSession::startItem(const QByteArray &message)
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
        mCtx.Warnings->warn(lcTransfer, "item refused: the sender is not a known user",
                            header->kind.left(32) + QStringLiteral(" from ") + mPeer);
        reply(P::kRefused);
        fail();
        return;
    }
    const std::optional<QString> name = takenName(*header);
    if (!name)
        return;
    // What lands unasked is bounded per sender and for all together; a file
    // waits for the user.
    if (header->kind != P::kFileKind && !header->kind.isEmpty()) {
        const ReceiveQuota::Bound over = mQuota.check(mPeer, mStored, 1, header->size);
        if (over != ReceiveQuota::Bound::None) {
            overShare(over);
            return;
        }
    }
    mItemKind = header->kind;
    mItemName = *name;
    mItemSize = header->size;
    mBytesReceived = 0;
    mBreakHeld = false;
    mShownProgress = -1;
    mItemText.clear();
    setDataRequested(false);
    mFile.reset();
    mReceivedName.clear();
    // An item without a kind is ignored: it does not stop the clock for the next one.
    if (!mItemKind.isEmpty())
        mIdle->itemBegun();
    emit itemStarted(mItemNumber, mItemCount, mItemKind);
    if (mItemKind == P::kFileKind) {
        mStage = Stage::Offered;
        mOfferHeader = message;
        mIdle->offered();
        emit fileOffered(mItemName, mItemSize);
        return;
    }
    if (mItemKind == P::kMessageKind) {
        mFile = std::make_unique<ReceivedFile>();
        if (mCtx.MailItemFolder.isEmpty() || !mFile->open(mCtx.MailItemFolder, mItemName)) {
            fail();
            return;
        }
    }
    reply(P::kRequestData);
    if (mItemKind.isEmpty())
        return;
    setDataRequested(true);
    mStage = Stage::Receiving;
    // An empty item is whole at once: no read would ever complete it.
    if (mItemSize == 0)
        completeItem();
}

std::optional<QString> ReceiveSession::takenName(const P::ItemHeaderFields &header)
{
    const bool toFile = header.kind == P::kFileKind || header.kind == P::kMessageKind;
    const QString name = toFile ? ReceivedFile::PlainName(header.name) : header.name;
    const qint64 bound = header.kind == P::kMessageKind ? kMaxMailItem
                         : P::IsTextKind(header.kind)   ? kMaxTextItem
                                                        : P::kMaxItemSize;
    if (header.size > bound) {
        qCWarning(lcTransfer, "%s item of %lld bytes from %s refused: larger than %lld",
                  qUtf8Printable(header.kind), qlonglong(header.size), qUtf8Printable(mPeer),
                  qlonglong(bound));
        reply(P::kBreak);
        fail();
        return std::nullopt;
    }
    if (toFile && name.isEmpty()) {
        // A name no file can take is refused as the user's cancel would be,
        // so the sender is not left waiting for an answer.
        qCWarning(lcTransfer, "file from %s refused: no file can take its name",
                  qUtf8Printable(mPeer));
        reply(P::kBreak);
        fail();
        return std::nullopt;
    }
    return name;
}

bool ReceiveSession::continueOffer(bool fresh)
{
    const QByteArray message = mOfferHeader + mBuffer;
    if (message.size() > kMaxMessage) {
        fail();
        return false;
    }
    if (!waitForFields(message, fresh))
        return false;
    mBuffer.clear();
    const std::optional<P::ItemHeaderFields> header =
        P::ParseItemHeader(message, mCtx.wireCodePage());
    if (!header || header->kind != P::kFileKind) {
        fail();
        return false;
    }
    const std::optional<QString> name = takenName(*header);
    if (!name)
        return false;
    mOfferHeader = message;
    mItemName = *name;
    mItemSize = header->size;
    emit offerChanged(mItemName, mItemSize);
    return true;
}

bool ReceiveSession::acceptOffer()
{
    if (mEnded || mStage != Stage::Offered)
        return false;
    // The rest of a header cut short comes before the data is asked for, and
    // is taken as it stands.
    readSocket();
    if (!mBuffer.isEmpty() && !mEnded)
        messageSettled();
    if (mEnded || mStage != Stage::Offered)
        return false;
    mFile = std::make_unique<ReceivedFile>();
    if (!mFile->open(ReceivedFolder(mCtx), mItemName)) {
        reply(P::kBreak);
        fail();
        return false;
    }
    mStage = Stage::Receiving;
    setDataRequested(true);
    mIdle->arm();
    reply(P::kRequestData);
    // Data that came in while the user made up his mind waits in the buffer.
    readSocket();
    return !mEnded;
}

bool ReceiveSession::takeData(qint64 written, QByteArrayView bytes)
{
    mBytesReceived += written + bytes.size();
    if (mFile) {
        if (!mFile->write(bytes)) {
            writeFailed();
            return false;
        }
    } else if (P::IsTextKind(mItemKind)) {
        mItemText.append(bytes);
    }
    const int shown = mItemKind == P::kFileKind
                          ? int(qRound64(double(mBytesReceived) / double(mItemSize) * 100.0))
                          : mItemNumber;
    if (std::exchange(mShownProgress, shown) != shown)
        emit progress(shown);
    if (mBytesReceived >= mItemSize)
        completeItem();
    return !mEnded;
}

void ReceiveSession::completeItem()
{
    setDataRequested(false);
    mStage = Stage::Accepted;
    if (mItemKind != P::kFileKind && !mItemKind.isEmpty()) {
        // Every card of an address book is a file of its own.
        const qint64 files = mItemKind == QLatin1String("Contact")
                                 ? std::max<qint64>(1, OutlookItemRecord::CountContacts(mItemText))
                                 : 1;
        const ReceiveQuota::Bound over = mQuota.take(mPeer, mStored, files, mItemSize);
        if (over != ReceiveQuota::Bound::None) {
            overShare(over);
            return;
        }
    }
    if (mItemKind == P::kFileKind) {
        if (!mFile || !mFile->commit()) {
            writeFailed();
            return;
        }
        mReceivedName = mFile->name();
        emit fileArrived(mReceivedName);
    } else if (mItemKind == P::kMessageKind) {
        if (!mFile || !mFile->commit()) {
            writeFailed();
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
    reply(P::kItemDone);
    mIdle->itemDue();
    if (mItemKind == P::kMessageKind) {
        const QString temp = mFile->path();
        mFile.reset();
        if (mCtx.startForm)
            mCtx.startForm->DeleteTempFile(temp);
        else
            QFile::remove(temp);
    }
}

bool ReceiveSession::fromKnownUser() const
{
    return mCtx.Users.find(mPeer) != nullptr;
}

void ReceiveSession::storeMail()
{
    ReceivedItemStore *store = mCtx.ItemStore;
    if (!store)
        return;
    // A mail that cannot be read or stored is kept as it came; the sender
    // still hears that it arrived whole.
    if (!store->ImportReceivedMail(mFile->path(), mPeer))
        keepReceived(mFile->path(), QByteArray());
}

void ReceiveSession::storeText()
{
    ReceivedItemStore *store = mCtx.ItemStore;
    const QByteArray raw = mItemText;
    mItemText.clear();
    if (!store)
        return;
    const QString text = mCtx.wireCodePage().toUnicode(raw);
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

void ReceiveSession::keepReceived(const QString &sourcePath, QByteArray bytes)
{
    if (!sourcePath.isEmpty()) {
        QFile source(sourcePath);
        bytes = source.open(QIODevice::ReadOnly) ? source.read(kMaxMailItem) : QByteArray();
    }
    KeepUnstored(mCtx, mPeer, mItemKind, bytes);
}

void ReceiveSession::KeepUnstored(AppContext &ctx, const QString &peer, const QString &kind,
                                  const QByteArray &bytes)
{
    const QString extension = kind == P::kMessageKind ? QStringLiteral("eml") : kind;
    const QString stamp =
        kind + QLatin1Char(' ') + ctx.clock().now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QDir folder(ReceivedFolder(ctx));
    // The writer follows a link: a name any entry has is not used.
    const QString name =
        ReceivedFile::FreeName(folder.path(), stamp + QLatin1Char('.') + extension);
    const bool kept = !name.isEmpty() && QDir().mkpath(folder.path()) &&
                      PrivateFile::write(folder.filePath(name), bytes);
    const QString display = ModCommon::ProperCase(UserDirectory::GetUserDisplayName(ctx, peer));
    const QString sender = display.isEmpty() ? peer : display;
    QString text = QStringLiteral("The %1 item from %2 could not be stored.").arg(kind, sender);
    text += kept ? QStringLiteral(" It was kept in Received files as ") + name + QLatin1Char('.')
                 : QStringLiteral(" It could not be kept either.");
    // A peer can make these as fast as he can send items.
    ctx.PeerNotices->show(ctx.prompt(), peer, QStringLiteral("not stored"), text, kTitle,
                          PromptService::Icon::Information);
}

void ReceiveSession::storeContacts()
{
    // The cards of one item are made durable together: the store writes them
    // away from this thread, and the sender hears "CSE" only once they are written,
    // as after any other item. Reads wait in the socket meanwhile.
    mStage = Stage::Storing;
    mIdle->pause();
    const QByteArray raw = std::exchange(mItemText, {});
    const QPointer<ReceiveSession> self(this);
    AppContext &ctx = mCtx;
    const QString peer = mPeer;
    const QString kind = mItemKind;
    auto done = [self, &ctx, peer, kind, raw](bool stored) {
        // What could not be stored is kept even when the session has gone.
        if (!stored)
            KeepUnstored(ctx, peer, kind, raw);
        if (self)
            self->contactsStored();
    };
    mCtx.ItemStore->ImportContactsThen(raw, mCtx.wireCodePage(), std::move(done));
}

void ReceiveSession::contactsStored()
{
    if (mEnded || mStage != Stage::Storing)
        return;
    mStage = Stage::Accepted;
    ++mItemNumber;
    reply(P::kItemDone);
    mIdle->itemDue();
    // What the sender sent meanwhile, after the read that completed the item.
    QMetaObject::invokeMethod(this, &ReceiveSession::readSocket, Qt::QueuedConnection);
}

void ReceiveSession::endOfTransfer()
{
    if (mItemKind != P::kFileKind) {
        const QString kind = mItemKind;
        const bool received = mItemNumber > 1;
        fail();
        if (received)
            ModNotices::ShowGreetings(mCtx, displayName(), kind, 2);
        return;
    }
    // An accepted empty file is whole without a byte of data.
    if (mStage == Stage::Receiving && mItemSize == 0 && mFile && mFile->isOpen())
        completeItem();
    if (mEnded)
        return;
    if (mReceivedName.isEmpty()) {
        tellIncomplete();
        return;
    }
    // The transfer is over: its connection goes, and with it the place it
    // held among the receives, while the window shows the result.
    mStage = Stage::Done;
    close();
    emit fileTransferDone();
}

void ReceiveSession::tellIncomplete()
{
    const QString name = mItemName;
    fail();
    notifyOnce(QStringLiteral("incomplete"),
               QStringLiteral("File : ") + name + QStringLiteral(" was not received completely!"),
               PromptService::Icon::Information);
}

void ReceiveSession::cancel()
{
    if (!mEnded)
        reply(P::kBreak);
}

void ReceiveSession::socketError()
{
    if (mEnded || mStage == Stage::Done || !mSocket)
        return;
    // The sender going away is not a failure of the socket; see socketClosed.
    if (mSocket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    const QString sender = ModCommon::ProperCase(UserDirectory::UserNameByHost(mCtx, mPeer)) +
                           QLatin1Char('@') + ModCommon::ProperCase(mPeer);
    fail();
    notifyOnce(QStringLiteral("socket error"),
               QStringLiteral("Socket Error Receiving from ") + sender,
               PromptService::Icon::Critical);
}

void ReceiveSession::offerUnanswered()
{
    if (mEnded || mStage != Stage::Offered)
        return;
    reply(P::kBreak);
    close();
    emit offerWithdrawn();
}

void ReceiveSession::socketClosed()
{
    if (mEnded || mStage == Stage::Done)
        return;
    // What the socket object still holds comes before its end.
    if (receivingData() && mSocket->bytesAvailable() > 0)
        readSocket();
    if (mEnded)
        return;
    // A "BRK" with nothing after it but the sender's going: his cancel.
    if (mBreakHeld) {
        fail();
        return;
    }
    // A sender that goes without a word takes his transfer with him; a file
    // that arrived whole is still shown as received.
    if (mItemKind == P::kFileKind && mStage != Stage::Greeted) {
        endOfTransfer();
        return;
    }
    fail();
}

void ReceiveSession::closeFile()
{
    // A file that is not whole never keeps a name of its own.
    if (mFile && mFile->isOpen())
        mFile->discard();
}

void ReceiveSession::writeFailed()
{
    const QString name = mItemName;
    const bool file = mItemKind == P::kFileKind;
    // The sender hears the transfer was broken off rather than waiting for
    // an answer that never comes.
    reply(P::kBreak);
    fail();
    if (file)
        notifyOnce(QStringLiteral("not written"),
                   QStringLiteral("File : ") + name +
                       QStringLiteral(" could not be written to Received files (is the disk "
                                      "full?). The transfer was stopped."),
                   PromptService::Icon::Critical);
}

void ReceiveSession::overShare(ReceiveQuota::Bound bound)
{
    reply(P::kBreak);
    fail();
    if (!mQuota.tellUser(mPeer, bound))
        return;
    const QString text =
        bound == ReceiveQuota::Bound::AllSenders
            ? QStringLiteral("Items from ") + senderName() +
                  QStringLiteral(" were refused: this copy has stored as much as it stores unasked "
                                 "in an hour from all senders together.")
            : senderName() + QStringLiteral(" sent more items than this copy stores from one "
                                            "sender; the rest were refused.");
    mCtx.prompt().notify(text, kTitle, PromptService::Icon::Information);
}

void ReceiveSession::fail()
{
    if (mEnded)
        return;
    close();
    emit finished();
}

void ReceiveSession::close()
{
    if (mEnded)
        return;
    mEnded = true;
    mIdle->stop();
    mSettle.stop();
    closeFile();
    mToFile.close();
    // Closed on bytes of the sender's that are still unread, the connection
    // would be reset, and a reset can overtake the "BRK" ahead of it (a lost
    // segment is sent again only after it): the sender would be told of a
    // broken connection instead of the cancel. He hears "BRK" and the end of
    // this side, and closes first.
    if (mBreakSent && mSocket) {
        // What still comes is dropped in large reads, not a byte at a time.
        mSocket->setReadBufferSize(kReadBuffer);
        TransferSocket::CloseWhenPeerDoes(mSocket, mCtx.lifetime(), true, [] {});
    } else {
        TransferSocket::CloseGracefully(mSocket, mCtx.lifetime());
    }
    mSocket = nullptr;
}
