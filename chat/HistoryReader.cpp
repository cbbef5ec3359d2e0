/*
 * Reads the logs of one load on the reader's thread and turns them into pieces for the window. run
 * sizes the logs and calls readLog for each in turn. readLog feeds the RTF into a Reading, whose
 * handOver cuts whole paragraphs off the front of the document. handOut counts the characters
 * sent, and emitPiece waits on the shared semaphore before emitting. The Control's cancelled flag
 * is checked at every hand-over and after every wait.
 */
#include "chat/HistoryReader.h"

#include "chat/ReplaceRTFPictures.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/RichTextPlainText.h"
#include "platform/richtext/RtfReader.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QUrl>

namespace {

QTextCharFormat separatorFormat()
{
    QTextCharFormat separator;
    separator.setFontFamilies({QStringLiteral("Tahoma")});
    separator.setFontPointSize(9);
    separator.setFontWeight(QFont::Bold);
    separator.setForeground(QColor(255, 0, 0));
    return separator;
}

QString megabytes(qint64 bytes)
{
    // Bytes in mebibytes to one decimal: 46137344 bytes give "44.0 MB".
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

} // namespace

// One log on its way out: the paragraphs read and not yet handed out.
class HistoryReader::Reading
{
public:
    Reading(HistoryReader &reader, qint64 bytesBefore)
        : mReader(reader)
        , mBytesBefore(bytesBefore)
    {
        // Paragraphs are cut off the front again and again; with undo on, the document would keep
        // every removed piece as undo history.
        mDoc.setUndoRedoEnabled(false);
    }

    QTextDocument &doc() { return mDoc; }

    // Hands the whole paragraphs before limit out, a piece at a time, and
    // takes them out of the document. False when the reading is to end.
    bool handOver(int limit, qint64 bytesRead)
    {
        // Follows the pictures put in place of their codes.
        QTextCursor end(&mDoc);
        end.setPosition(limit);
        // This runs before any cutting, so the image formats the picture loop in takeFirst looks
        // for are already in the paragraphs.
        ReplaceRTFPictures(mDoc, 0, limit);
        // end stays at limit, and each removal of the first cut characters moves it down by cut.
        // For example, with limit 20000 and the block holding position 8192 spanning 8000 to 8499,
        // the first cut is 8500 and end falls to 11500. Cutting at a block's end includes its
        // separator, so every piece holds whole paragraphs.
        while (end.position() > 0) {
            int cut = end.position();
            if (cut > PieceCharacters) {
                const QTextBlock block = mDoc.findBlock(PieceCharacters);
                cut = qMin(cut, block.position() + block.length());
            }
            if (!mReader.handOut(takeFirst(cut, mBytesBefore + bytesRead)))
                return false;
        }
        return true;
    }

private:
    HistoryPiece takeFirst(int cut, qint64 bytesRead)
    {
        HistoryPiece piece;
        // Only a Reading's first piece, the one starting with the log's separator line, asks the
        // box for a new paragraph.
        piece.newParagraph = mFirst;
        mFirst = false;
        piece.bytesRead = bytesRead;
        QTextCursor taken(&mDoc);
        // The cursor's anchor stays at 0, so this selects the first cut characters.
        taken.setPosition(cut, QTextCursor::KeepAnchor);
        piece.paragraphs = mReader.paragraphs(QTextDocumentFragment(taken));
        piece.text = RichTextPlainText::boxText(mDoc, 0, cut);
        for (QTextBlock b = mDoc.begin(); b.isValid() && b.position() < cut; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                const QString name = format.toImageFormat().name();
                // mPicturesSent belongs to the reader, so a picture goes to the window once per
                // load, even when later logs show it again.
                if (mReader.mPicturesSent.contains(name))
                    continue;
                mReader.mPicturesSent.insert(name);
                piece.pictures.insert(
                    name, mDoc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>());
            }
        }
        // The paragraph that follows, with its own formats, becomes the first.
        taken.removeSelectedText();
        return piece;
    }

    HistoryReader &mReader;
    const qint64 mBytesBefore;
    RichTextDocument mDoc;
    bool mFirst = true;
};

HistoryReader::HistoryReader(quint64 load, QList<Log> logs, const Bounds &bounds,
                             std::shared_ptr<Control> control)
    : mWindowThread(QThread::currentThread())
    , mLoad(load)
    , mLogs(std::move(logs))
    , mBounds(bounds)
    , mControl(std::move(control))
{}

QString HistoryReader::SeparatorLine(const QDate &date)
{
    const QString dashes(30, QLatin1Char('-'));
    return dashes + QStringLiteral(" Created Date #") +
           QLocale::system().toString(date, QLocale::ShortFormat) + QStringLiteral("# ") + dashes;
}

void HistoryReader::run()
{
    QList<qint64> sizes;
    for (const Log &log : mLogs) {
        // Sizes are capped at maxLogBytes so the progress total matches what readLog will read.
        // before advances by these capped sizes, so bytesRead counts across logs.
        sizes << qMin(QFileInfo(log.path).size(), mBounds.maxLogBytes);
        mBytesTotal += sizes.last();
    }
    qint64 before = 0;
    for (qsizetype i = 0; i < mLogs.size() && !mControl->cancelled; ++i) {
        // A log that cannot be opened or read ends the whole load; done is still emitted.
        if (!readLog(mLogs.at(i), before))
            break;
        before += sizes.at(i);
    }
    emit done(mLoad);
}

bool HistoryReader::readLog(const Log &log, qint64 before)
{
    QFile file(log.path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const QByteArray content = file.read(mBounds.maxLogBytes);
    if (file.error() != QFileDevice::NoError)
        return false;

    Reading reading(*this, before);
    QTextCursor cursor(&reading.doc());
    cursor.insertText(SeparatorLine(log.date), separatorFormat());
    // The empty char format keeps the log's own text from inheriting the separator's red bold.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    RtfLimits limits;
    limits.maxInputBytes = content.size();
    limits.documentPictures = &mPictures;
    bool goOn = true;
    RtfReader::insert(cursor, content, limits, [&](qsizetype read) {
        // The paragraph under way is not whole yet.
        const int whole = cursor.block().position();
        goOn = !mControl->cancelled &&
               (whole < PieceCharacters || reading.handOver(whole, qint64(read)));
        return goOn;
    });
    if (!goOn)
        return false;
    // The note is added only when the file was cut at maxLogBytes: a 300 MB log with the default
    // bound reports 44.0 MB of 300.0 MB left out.
    if (content.size() < size) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(QStringLiteral("The rest of this log (%1 of %2) is not shown: a log is "
                                         "shown up to %3.")
                              .arg(megabytes(size - content.size()), megabytes(size),
                                   megabytes(mBounds.maxLogBytes)),
                          separatorFormat());
    }
    // characterCount() counts the document's final separator, which cannot be removed, so the
    // limit stops one before it.
    return reading.handOver(reading.doc().characterCount() - 1, content.size());
}

std::shared_ptr<QTextDocument> HistoryReader::paragraphs(const QTextDocumentFragment &fragment)
{
    // A document of its own, which goes over whole: from then on it belongs
    // to the window's thread, as everything it holds does.
    auto doc = std::make_shared<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    QTextCursor(doc.get()).insertFragment(fragment);
    return doc;
}

bool HistoryReader::emitPiece(HistoryPiece piece)
{
    // Blocks until the window frees room; stopReader releases more than the pieces ahead so a
    // waiting reader wakes, and the check after the wait then ends the reading.
    mControl->room.acquire();
    if (mControl->cancelled)
        return false;
    piece.load = mLoad;
    piece.bytesTotal = mBytesTotal;
    // The document was made on this thread and belongs to the window's thread from here on.
    piece.paragraphs->moveToThread(mWindowThread);
    emit this->piece(piece);
    return true;
}

bool HistoryReader::handOut(HistoryPiece piece)
{
    mCharacters += piece.text.size();
    if (!emitPiece(std::move(piece)))
        return false;
    // The bound is checked only after the piece is sent, so the total may pass maxCharacters by up
    // to one piece.
    if (mCharacters < mBounds.maxCharacters)
        return true;
    // Past the bound the period's other paragraphs are left out, and the
    // history says so.
    RichTextDocument note;
    QTextCursor(&note).insertText(
        QStringLiteral("The logs of this period go on: the history shows up to %1 characters. "
                       "Choose a shorter period to see the rest.")
            .arg(mBounds.maxCharacters),
        separatorFormat());
    HistoryPiece last;
    last.newParagraph = true;
    last.paragraphs = paragraphs(QTextDocumentFragment(&note));
    last.text = RichTextPlainText::boxText(note, 0, note.characterCount());
    // The note reports the whole total as read, so the progress ends full; the load ends here
    // whatever emitPiece returns.
    last.bytesRead = mBytesTotal;
    emitPiece(std::move(last));
    return false;
}
