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

class Append
{
public:
    Append(const QString &path, const RtfFileAppender::Options &options, QString *error)
        : mPath(path)
        , mOptions(options)
        , mError(error)
        , mLock(path)
        , mFile(path)
    {}

    Result run(const QTextDocument &doc);

private:
    bool fail(const QString &description);
    bool mayCommit();
    bool open();
    bool readHeader();
    bool findEnd();
    qint64 lastMarker();
    qint64 documentEndAfter(qint64 from);
    bool inPlace(const QByteArray &piece);
    bool rewrite(const QByteArray &piece);
    QByteArray newHead() const;
    QByteArray readAt(qint64 pos, qint64 length);

    const QString mPath;
    const RtfFileAppender::Options &mOptions;
    QString *const mError;
    Result mFailure = Result::Failed;
    QString mDescription;
    // Held from finding the end to the last write (or the rename): another
    // copy on the same home appends after us, to what we wrote.
    FileLock mLock;
    QFile mFile; // the locked file

    QBuffer mBlank; // stands in for a file that does not exist yet
    QIODevice *mIn = nullptr;
    qint64 mSize = 0;
    QByteArray mHead;
    RtfHeader mHeader;
    RtfTables mTables;   // the header's tables with what the new paragraphs add
    qint64 mCloseAt = 0; // the brace that closes the document
};

Result Append::run(const QTextDocument &doc)
{
    if (!open() || !readHeader() || !findEnd())
        return mFailure;
    mTables = mHeader.tables;
    const QByteArray piece =
        Marker.toByteArray() + "{\\plain\\uc1" + RtfWriter::writeBody(doc, mTables) + "}}";
    const bool tablesGrow =
        mTables.fonts.size() > mHeader.fontCount || mTables.colors.size() > mHeader.colorCount;
    const bool small = piece.size() <= RtfFileAppender::kMaxInPlaceBytes;
    const bool done = !tablesGrow && small && mIn == &mFile && mCloseAt == mSize - 1
                          ? inPlace(piece)
                          : rewrite(piece);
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

bool Append::open()
{
    if (!mLock.lock(mOptions.lockWait)) {
        if (mLock.busy())
            mFailure = Result::Busy;
        return fail(mLock.errorString());
    }
    struct stat st
    {
    };
    if (::fstat(mLock.handle(), &st) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // An empty file is one the lock made, or a crash left before its first entry.
    if (st.st_size > 0) {
        if (!mLock.writable())
            return fail(QString::fromLocal8Bit(std::strerror(EACCES)));
        // Unbuffered: a write that cannot land fails where it is checked.
        if (!mFile.open(mLock.handle(), QIODevice::ReadWrite | QIODevice::Unbuffered,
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
        // document still ends before it.
        if (readAt(marker - 1, 1) == "}") {
            mCloseAt = marker - 1;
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
    // A piece that never became part of the document was written in place, so
    // it is no larger than that; a marker further back opens a piece that did,
    // and the document then ends where a document none of whose pieces we
    // added ends. A file of another program is not read through to its start.
    const qint64 floor = qMax<qint64>(mHeader.end, mSize - RtfFileAppender::kMaxInPlaceBytes -
                                                       2 * Marker.size() - 1);
    for (qint64 end = mSize; end > floor;) {
        const qint64 start = qMax<qint64>(floor, end - ChunkBytes);
        const QByteArray chunk = readAt(start, qMin(mSize, end + Marker.size() - 1) - start);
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

bool Append::inPlace(const QByteArray &piece)
{
    const qint64 brace = mCloseAt;
    const bool stored = mFile.seek(brace + 1) && writeAll(mFile, piece) && mFile.flush() &&
                        ::fdatasync(mFile.handle()) == 0;
    const bool kept = stored && mayCommit();
    if (kept && mFile.seek(brace) && mFile.write("\n", 1) == 1 && mFile.flush())
        return true;
    // Back to the document as it was: its closing brace, at its old length.
    const QString description = stored && !kept ? mDescription : mFile.errorString();
    const bool restored =
        mFile.seek(brace) && mFile.write("}", 1) == 1 && mFile.flush() && mFile.resize(brace + 1);
    if (!restored)
        return fail(description + QStringLiteral("; %1 could not be put back as it was: %2")
                                      .arg(mPath, mFile.errorString()));
    return fail(description);
}

bool Append::rewrite(const QByteArray &piece)
{
    UserFile out(mPath);
    if (!out.open() || !out.write(newHead()))
        return fail(out.errorString());
    for (qint64 pos = mHeader.end; pos < mCloseAt;) {
        const QByteArray chunk = readAt(pos, qMin(ChunkBytes, mCloseAt - pos));
        if (chunk.isEmpty())
            return fail(mIn->errorString());
        if (!out.write(chunk))
            return fail(out.errorString());
        pos += chunk.size();
    }
    if (!out.write("\n") || !out.write(piece))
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
    return Append(path, options, error).run(doc);
}

RtfFileAppender::Result RtfFileAppender::appendRtf(const QString &path, const QByteArray &rtf,
                                                   const Options &options, QString *error)
{
    QTextDocument doc;
    // Our own entry, already held whole in memory.
    RtfLimits limits;
    limits.maxInputBytes = rtf.size();
    RtfReader::read(doc, rtf, limits);
    return append(path, doc, options, error);
}
