#include "chat/HistoryLoader.h"

#include "platform/richtext/RichTextBox.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QUrl>

#include <sys/resource.h>

HistoryLoader::HistoryLoader(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<HistoryPiece>();
    mTimer.setSingleShot(true);
    mTimer.setInterval(0);
    connect(&mTimer, &QTimer::timeout, this, &HistoryLoader::showSome);
}

HistoryLoader::~HistoryLoader()
{
    stopReader();
    // A reader given up ends at its next few bytes; one that does not (a
    // machine that gives it no time) goes on by itself and deletes itself.
    const QDeadlineTimer deadline(ReaderStopMilliseconds);
    for (const QPointer<QThread> &thread : std::as_const(mReaders)) {
        if (thread)
            thread->wait(deadline);
    }
}

void HistoryLoader::start(RichTextBox *box, const QList<HistoryReader::Log> &logs)
{
    cancel();
    mBox = box;
    ++mLoad;
    mReaderDone = false;
    mShownAny = false;
    mRunning = true;
    mText.clear();
    box->clear();
    box->setSelBold(false);
    emit progress(0, 1);

    mControl = std::make_shared<HistoryReader::Control>();
    mControl->room.release(mBounds.piecesAhead);
    auto *reader = new HistoryReader(mLoad, logs, mBounds, mControl);
    connect(reader, &HistoryReader::piece, this, &HistoryLoader::take, Qt::QueuedConnection);
    connect(reader, &HistoryReader::done, this, &HistoryLoader::readerDone, Qt::QueuedConnection);
    mReaders.removeAll(nullptr);
    QThread *thread = QThread::create([reader] {
        // Behind the window's thread: on a busy desk the window answers first.
        setpriority(PRIO_PROCESS, 0, ReaderNiceness);
        reader->run();
        delete reader;
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    reader->moveToThread(thread);
    mReaders.append(thread);
    thread->start();
}

void HistoryLoader::cancel()
{
    stopReader();
    mTimer.stop();
    mWaiting.clear();
    mRunning = false;
}

void HistoryLoader::stopReader()
{
    if (mControl) {
        mControl->cancelled = true;
        // A reader waiting for room wakes up and sees it is given up.
        mControl->room.release(mBounds.piecesAhead + 1);
    }
    mControl.reset();
}

void HistoryLoader::take(const HistoryPiece &piece)
{
    if (piece.load != mLoad || !mRunning)
        return;
    mWaiting.append(piece);
    if (!mTimer.isActive())
        mTimer.start();
}

void HistoryLoader::readerDone(quint64 load)
{
    if (load != mLoad || !mRunning)
        return;
    mReaderDone = true;
    if (!mTimer.isActive())
        mTimer.start();
}

void HistoryLoader::showSome()
{
    QElapsedTimer spent;
    spent.start();
    while (!mWaiting.isEmpty() && mBox && spent.elapsed() < SliceMilliseconds) {
        const HistoryPiece piece = mWaiting.takeFirst();
        show(piece);
        if (mControl)
            mControl->room.release();
        emit progress(int(piece.bytesRead / 1024), int(qMax(qint64(1), piece.bytesTotal / 1024)));
    }
    if (!mWaiting.isEmpty() && mBox) {
        mTimer.start();
        return;
    }
    if (!mReaderDone && mBox)
        return;
    mRunning = false;
    mWaiting.clear();
    mControl.reset();
    emit finished();
}

void HistoryLoader::show(const HistoryPiece &piece)
{
    QTextDocument &doc = *mBox->document();
    for (auto it = piece.pictures.cbegin(); it != piece.pictures.cend(); ++it)
        doc.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    if (piece.newParagraph && !end.block().text().isEmpty()) {
        end.insertBlock(QTextBlockFormat(), QTextCharFormat());
        mText += QLatin1String("\r\n");
    }
    QTextCursor all(piece.paragraphs.get());
    all.select(QTextCursor::Document);
    end.insertFragment(QTextDocumentFragment(all));
    mText += piece.text;
    if (mShownAny)
        return;
    mShownAny = true;
    // The caret came along with the first paragraphs; it goes back to the top
    // and stays there while the rest comes in behind it.
    mBox->moveCursor(QTextCursor::Start);
    emit firstShown();
}
