#include "platform/richtext/RtfFileAppender.h"

#include "platform/FileLock.h"
#include "platform/UserFile.h"
#include "platform/richtext/RtfHeader.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfTokenizer.h"
#include "platform/richtext/RtfWriter.h"

#include <QBuffer>
#include <QFile>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens every appended piece. The byte before it is the brace that closed the
// document before the piece came, turned into a line break (which RTF ignores)
// once the piece is whole.
constexpr QByteArrayView Marker = "{\\*\\velmoraappend}";
constexpr qint64 ChunkBytes = 1 << 20;
constexpr qint64 MaxHeaderBytes = 16 << 20;

bool isTrailingSpace(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\0';
}

// A short write is retried, so that a failing one says why.
bool writeAll(QFile &file, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qint64 n = file.write(bytes.data(), bytes.size());
        if (n <= 0)
            return false;
        bytes = bytes.sliced(n);
    }
    return true;
}

using Result = RtfFileAppender::Result;

// The bodies of the documents to add, written with the file's tables (which
// they may add to).
using Bodies = std::function<QList<QByteArray>(RtfTables &tables)>;

class Append
{
public:
    Append(const QString &path, const RtfFileAppender::Options &options, QString *error)
        : mPath(path)
        , mOptions(options)
        , mError(error)
        , mOwnLock(path)
        , mLock(options.lock ? options.lock : &mOwnLock)
        , mFile(path)
    {}

    Result run(const Bodies &bodies);

private:
    bool fail(const QString &description);
    bool mayCommit();
    bool keepGoing();
    bool open();
    bool readHeader();
    bool findEnd();
    qint64 lastMarker();
    qint64 markerBefore(qint64 before);
    qint64 documentEndAfter(qint64 from);
    bool inPlace(const QList<QByteArray> &pieces);
    bool inPlaceTogether(const QList<QByteArray> &pieces, bool first, bool last);
    bool rewrite(const QList<QByteArray> &pieces);
    QByteArray newHead() const;
    QByteArray readAt(qint64 pos, qint64 length);

    const QString mPath;
    const RtfFileAppender::Options &mOptions;
    QString *const mError;
    Result mFailure = Result::Failed;
    QString mDescription;
    // Held from finding the end to the last write (or the rename): another
    // copy on the same home appends after us, to what we wrote.
    FileLock mOwnLock;
    FileLock *const mLock;
    QFile mFile; // the locked file

    QBuffer mBlank; // stands in for a file that does not exist yet
    QIODevice *mIn = nullptr;
    qint64 mSize = 0;
    QByteArray mHead;
    RtfHeader mHeader;
    RtfTables mTables;   // the header's tables with what the new paragraphs add
    qint64 mCloseAt = 0; // the brace that closes the document
};

// Each body is a piece of its own, which opens with the marker and closes
// the document: the file reads as if they had been added one by one.
QList<QByteArray> piecesOf(const QList<QByteArray> &bodies)
{
    QList<QByteArray> pieces;
    for (const QByteArray &body : bodies)
        pieces.append(Marker.toByteArray() + "{\\plain\\uc1" + body + "}}");
    return pieces;
}

Result Append::run(const Bodies &bodies)
{
    if (!open() || !readHeader() || !findEnd())
        return mFailure;
    mTables = mHeader.tables;
    const QList<QByteArray> pieces = piecesOf(bodies(mTables));
    if (pieces.isEmpty())
        return Result::Appended;
    const bool tablesGrow =
        mTables.fonts.size() > mHeader.fontCount || mTables.colors.size() > mHeader.colorCount;
    const bool small = std::all_of(pieces.cbegin(), pieces.cend(), [](const QByteArray &p) {
        return p.size() <= RtfFileAppender::kMaxInPlaceBytes;
    });
    const bool done = !tablesGrow && small && mIn == &mFile && mCloseAt == mSize - 1
                          ? inPlace(pieces)
                          : rewrite(pieces);
    return done ? Result::Appended : mFailure;
}

bool Append::fail(const QString &description)
{
    mDescription = description;
    if (mError)
        *mError = description;
    return false;
}

bool Append::mayCommit()
{
    if (!mOptions.mayCommit || mOptions.mayCommit())
        return true;
    mFailure = Result::Abandoned;
    return fail(QStringLiteral("The entry for %1 was kept to be written later").arg(mPath));
}

bool Append::keepGoing()
{
    if (!mOptions.keepGoing || mOptions.keepGoing())
        return true;
    mFailure = Result::Abandoned;
    return fail(QStringLiteral("The entry for %1 was kept to be written later").arg(mPath));
}

bool Append::open()
{
    if (mLock->handle() < 0 && !mLock->lock(mOptions.lockWait)) {
        if (mLock->busy())
            mFailure = Result::Busy;
        return fail(mLock->errorString());
    }
    struct stat st
    {
    };
    if (::fstat(mLock->handle(), &st) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // An empty file is one the lock made, or a crash left before its first entry.
    if (st.st_size > 0) {
        if (!mLock->writable())
            return fail(QString::fromLocal8Bit(std::strerror(EACCES)));
        // Unbuffered: a write that cannot land fails where it is checked.
        if (!mFile.open(mLock->handle(), QIODevice::ReadWrite | QIODevice::Unbuffered,
                        QFileDevice::DontCloseHandle))
            return fail(mFile.errorString());
        mIn = &mFile;
    } else {
        mBlank.setData(RtfWriter::header(RtfTables()) + '}');
        mBlank.open(QIODevice::ReadOnly);
        mIn = &mBlank;
    }
    mSize = mIn->size();
    return true;
}

bool Append::readHeader()
{
    for (qint64 length = 64 * 1024;; length *= 4) {
        mHead = readAt(0, qMin(length, mSize));
        mHeader = RtfHeader::scan(mHead, mHead.size() == mSize);
        switch (mHeader.status) {
        case RtfHeader::Status::Found:
            return true;
        case RtfHeader::Status::NotRtf:
            return fail(QStringLiteral("%1 is not a rich-text document").arg(mPath));
        case RtfHeader::Status::NeedMore:
            if (length >= MaxHeaderBytes || mHead.size() == mSize)
                return fail(QStringLiteral("The font and colour tables of %1 are too large to read")
                                .arg(mPath));
            break;
        }
    }
}

bool Append::findEnd()
{
    const QString broken = QStringLiteral("%1 is not a complete rich-text document").arg(mPath);
    const qint64 marker = lastMarker();
    if (marker > mHeader.end) {
        // A piece whose brace was never turned: the append stopped half-way and the
        // document still ends before it. Pieces added together are turned in
        // order, so the earliest of those not turned follows the document's end.
        if (readAt(marker - 1, 1) == "}") {
            qint64 first = marker;
            for (qint64 before = markerBefore(first);
                 before > mHeader.end && readAt(before - 1, 1) == "}"; before = markerBefore(before))
                first = before;
            mCloseAt = first - 1;
            return true;
        }
        mCloseAt = documentEndAfter(marker);
        return mCloseAt >= 0 || fail(broken);
    }
    // A document none of whose pieces we added ends with its last brace.
    const QByteArray tail = readAt(qMax<qint64>(0, mSize - 4096), 4096);
    qsizetype last = tail.size() - 1;
    while (last >= 0 && isTrailingSpace(tail[last]))
        --last;
    if (last < 0 || tail[last] != '}')
        return fail(broken);
    mCloseAt = mSize - tail.size() + last;
    return mCloseAt >= mHeader.end || fail(broken);
}

qint64 Append::lastMarker()
{
    return markerBefore(mSize);
}

qint64 Append::markerBefore(qint64 before)
{
    // What never became part of the document was written in place, no more
    // than kMaxInPlaceBytes at a time; a marker further back opens a piece
    // that did, and the document then ends where a document none of whose
    // pieces we added ends. A file of another program is not read through to
    // its start.
    const qint64 floor = qMax<qint64>(mHeader.end, mSize - RtfFileAppender::kMaxInPlaceBytes -
                                                       2 * Marker.size() - 1);
    for (qint64 end = before; end > floor;) {
        const qint64 start = qMax<qint64>(floor, end - ChunkBytes);
        const QByteArray chunk = readAt(start, qMin(before, end + Marker.size() - 1) - start);
        if (const qsizetype at = chunk.lastIndexOf(Marker); at >= 0)
            return start + at;
        end = start;
    }
    return -1;
}

qint64 Append::documentEndAfter(qint64 from)
{
    // One piece is short: follow its groups to the brace that closes the document.
    const QByteArray piece = readAt(from, mSize - from);
    RtfTokenizer tokens(piece);
    int depth = 0;
    for (RtfTokenizer::Token t = tokens.next(); t.type != RtfTokenizer::Type::End;
         t = tokens.next()) {
        if (t.type == RtfTokenizer::Type::GroupOpen)
            ++depth;
        if (t.type == RtfTokenizer::Type::GroupClose && --depth < 0)
            return from + tokens.position() - 1;
    }
    return -1;
}

bool Append::inPlace(const QList<QByteArray> &pieces)
{
    // No more than kMaxInPlaceBytes at a time, so that what a crash leaves
    // after the document's end lies where the next append looks for it.
    for (qsizetype from = 0; from < pieces.size();) {
        qsizetype to = from;
        qint64 bytes = 0;
        while (to < pieces.size() &&
               (to == from || bytes + pieces.at(to).size() <= RtfFileAppender::kMaxInPlaceBytes))
            bytes += pieces.at(to++).size();
        if (!inPlaceTogether(pieces.mid(from, to - from), from == 0, to == pieces.size()))
            return false;
        from = to;
    }
    return true;
}

bool Append::inPlaceTogether(const QList<QByteArray> &pieces, bool first, bool last)
{
    const qint64 brace = mCloseAt;
    // The braces that close the document before each piece: the old one,
    // then each piece's own but the last's.
    QList<qint64> turns{brace};
    qint64 at = brace + 1;
    bool stored = mFile.seek(at);
    for (qsizetype i = 0; stored && i < pieces.size(); ++i) {
        stored = (!first || keepGoing()) && writeAll(mFile, pieces.at(i));
        at += pieces.at(i).size();
        if (i + 1 < pieces.size())
            turns.append(at - 1);
    }
    stored = stored && mFile.flush() && ::fdatasync(mFile.handle()) == 0;
    // Once the first are part of the document, the rest follow them.
    const bool kept = stored && (!first || mayCommit());
    bool turned = kept;
    // In order, so that the document takes in one whole piece after another.
    for (qsizetype i = 0; turned && i < turns.size(); ++i)
        turned = mFile.seek(turns.at(i)) && mFile.write("\n", 1) == 1;
    if (turned && mFile.flush() &&
        (!last || !mOptions.syncCommit || ::fdatasync(mFile.handle()) == 0)) {
        mCloseAt = at - 1;
        mSize = at;
        return true;
    }
    // Back to the document as it was: its closing brace, at its old length.
    const QString description = stored && !kept ? mDescription : mFile.errorString();
    const bool restored =
        mFile.seek(brace) && mFile.write("}", 1) == 1 && mFile.flush() && mFile.resize(brace + 1);
    if (!restored)
        return fail(description + QStringLiteral("; %1 could not be put back as it was: %2")
                                      .arg(mPath, mFile.errorString()));
    return fail(description);
}

bool Append::rewrite(const QList<QByteArray> &pieces)
{
    UserFile out(mPath);
    if (!out.open() || !out.write(newHead()))
        return fail(out.errorString());
    for (qint64 pos = mHeader.end; pos < mCloseAt;) {
        if (!keepGoing())
            return false;
        const QByteArray chunk = readAt(pos, qMin(ChunkBytes, mCloseAt - pos));
        if (chunk.isEmpty())
            return fail(mIn->errorString());
        if (!out.write(chunk))
            return fail(out.errorString());
        pos += chunk.size();
    }
    // The pieces as they read once their braces are turned.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray &piece = pieces.at(i);
        const bool last = i + 1 == pieces.size();
        if (!out.write("\n") ||
            !out.write(last ? QByteArrayView(piece) : QByteArrayView(piece).chopped(1)))
            return fail(out.errorString());
    }
    if (!out.syncData())
        return fail(out.errorString());
    if (!mayCommit())
        return false;
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

QByteArray Append::newHead() const
{
    QByteArray fonts;
    for (qsizetype i = mHeader.fontCount; i < mTables.fonts.size(); ++i)
        fonts.append(RtfTables::fontEntry(mTables.fonts.at(i)));
    if (!fonts.isEmpty() && !mHeader.hasFontTable)
        fonts = "{\\fonttbl" + fonts + '}';

    QByteArray colors;
    for (qsizetype i = mHeader.colorCount; i < mTables.colors.size(); ++i)
        colors.append(RtfTables::colorEntry(mTables.colors.at(i)));
    if (!colors.isEmpty() && !mHeader.hasColorTable)
        colors = "{\\colortbl " + colors + '}';

    // The font table goes first where both go to one place.
    const bool fontsFirst = mHeader.fontsAt <= mHeader.colorsAt;
    const qsizetype firstAt = fontsFirst ? mHeader.fontsAt : mHeader.colorsAt;
    const qsizetype secondAt = fontsFirst ? mHeader.colorsAt : mHeader.fontsAt;
    QByteArray head = mHead.first(mHeader.end);
    head.insert(secondAt, fontsFirst ? colors : fonts);
    head.insert(firstAt, fontsFirst ? fonts : colors);
    return head;
}

QByteArray Append::readAt(qint64 pos, qint64 length)
{
    if (length <= 0 || !mIn->seek(pos))
        return {};
    return mIn->read(length);
}

} // namespace

bool RtfFileAppender::append(const QString &path, const QTextDocument &doc, QString *error)
{
    return append(path, doc, Options(), error) == Result::Appended;
}

RtfFileAppender::Result RtfFileAppender::append(const QString &path, const QTextDocument &doc,
                                                const Options &options, QString *error)
{
    return Append(path, options, error).run([&doc](RtfTables &tables) {
        return QList<QByteArray>{RtfWriter::writeBody(doc, tables)};
    });
}

RtfFileAppender::Result RtfFileAppender::appendRtf(const QString &path, const QByteArray &rtf,
                                                   const Options &options, QString *error)
{
    return appendRtf(path, QList<QByteArray>{rtf}, options, error);
}

RtfFileAppender::Result RtfFileAppender::appendRtf(const QString &path,
                                                   const QList<QByteArray> &documents,
                                                   const Options &options, QString *error)
{
    return Append(path, options, error).run([&documents](RtfTables &tables) {
        QList<QByteArray> bodies;
        for (const QByteArray &rtf : documents) {
            // Our own entries, each already held whole in memory; one at a
            // time, so that only one is ever laid out.
            QTextDocument doc;
            RtfLimits limits;
            limits.maxInputBytes = rtf.size();
            RtfReader::read(doc, rtf, limits);
            bodies.append(RtfWriter::writeBody(doc, tables));
        }
        return bodies;
    });
}
