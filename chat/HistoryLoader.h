#pragma once

#include "chat/HistoryReader.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThread>
#include <QTimer>

#include <memory>

class RichTextBox;

// Shows the chosen day logs in a box, one after the other, each under a bold
// red "Created Date" line and with its emoticon codes shown as pictures.
//
// A HistoryReader reads them on a thread of its own; the window's thread only
// puts the pieces it hands out at the end of the box, a slice of about
// SliceMilliseconds at a time with a turn of the event loop between, so the
// first screen of a log shows at once and the window keeps answering however
// large the logs are. The box's caret stays at the top: a caret carried to
// the end would have the box lay out everything up to it at once.
//
// It keeps the pieces handed out and not yet shown, at most the reader's
// piecesAhead; one piece costs the window's thread a copy of its paragraphs
// into the box and their layout.
class HistoryLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr int SliceMilliseconds = 10;
    // The reader's thread's niceness.
    static constexpr int ReaderNiceness = 10;
    // Closing waits this long at most for the readers to notice they are given up.
    static constexpr int ReaderStopMilliseconds = 1000;

    explicit HistoryLoader(QObject *parent = nullptr);
    ~HistoryLoader() override;

    void setBounds(const HistoryReader::Bounds &bounds) { mBounds = bounds; }
    // Empties box and starts filling it with the logs; a load under way is
    // given up.
    void start(RichTextBox *box, const QList<HistoryReader::Log> &logs);
    void cancel();
    bool isRunning() const { return mRunning; }
    // What the box shows, as its Text() reads it, kept as it fills.
    const QString &text() const { return mText; }
    void clearText() { mText.clear(); }

signals:
    // In KiB of the logs read.
    void progress(int done, int total);
    // The first paragraphs are in the box.
    void firstShown();
    // Also after a log could not be read: the logs before it stay shown.
    void finished();

private:
    void take(const HistoryPiece &piece);
    void readerDone(quint64 load);
    void showSome();
    void show(const HistoryPiece &piece);
    void stopReader();

    HistoryReader::Bounds mBounds;
    QPointer<RichTextBox> mBox;
    quint64 mLoad = 0;
    std::shared_ptr<HistoryReader::Control> mControl;
    // The readers' threads that may still run: each ends by itself, soon
    // after it is given up, and the loader's end waits for them.
    QList<QPointer<QThread>> mReaders;
    QList<HistoryPiece> mWaiting;
    bool mReaderDone = false;
    bool mRunning = false;
    bool mShownAny = false;
    QString mText;
    QTimer mTimer;
};
