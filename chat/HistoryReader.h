#pragma once

#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/RtfPictureBudget.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSemaphore>
#include <QSet>
#include <QString>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QThread>

#include <atomic>
#include <memory>

// A few whole paragraphs of the history, read and made ready off the
// window's thread.
struct HistoryPiece
{
    // The load it belongs to: a piece of a load given up is dropped.
    quint64 load = 0;
    // It begins a paragraph of its own (a log's separator line, a note):
    // behind a paragraph that holds text, the box opens a new one first.
    bool newParagraph = false;
    // Made on the reader's thread and handed to the window's.
    std::shared_ptr<QTextDocument> paragraphs;
    // The pictures its paragraphs show that no earlier piece of the load did.
    QHash<QString, QImage> pictures;
    // Its text as a rich-text box counts positions (RichTextPlainText::boxText).
    QString text;
    // How much of the logs' bytes is read with it, of how many.
    qint64 bytesRead = 0;
    qint64 bytesTotal = 0;
};
Q_DECLARE_METATYPE(HistoryPiece)

// Reads the day logs of a period on a thread of its own, one after the other,
// each under its separator line, with its emoticon codes shown as pictures,
// and hands them out in pieces of about PieceCharacters of whole paragraphs.
// The window's thread only puts the pieces into its box, so however large a
// log is, the first screen shows at once and nothing holds the window long.
//
// What it keeps grows with the pieces handed out and not yet taken (at most
// piecesAhead, each about PieceCharacters) and with the log being read (its
// bytes, at most maxLogBytes, and the paragraphs of it not yet handed out).
// When the pieces ahead are all untaken it waits, on its own thread, until the
// window takes one. One piece costs its reading, a copy of its paragraphs and
// its text. What a bound leaves out is said in the history itself, in a line
// in the separators' red.
class HistoryReader : public QObject
{
    Q_OBJECT

public:
    struct Log
    {
        QString path;
        QDate date;
    };
    struct Bounds
    {
        // A log larger than this is shown only up to it.
        qint64 maxLogBytes = 256LL * 1024 * 1024;
        // The characters of all the logs of a period shown at most.
        qsizetype maxCharacters = 32 * 1024 * 1024;
        int piecesAhead = 16;
    };
    // Shared by the reader and the window: how the window stops a reading
    // and makes room for more pieces.
    struct Control
    {
        std::atomic<bool> cancelled{false};
        QSemaphore room;
    };

    static constexpr int PieceCharacters = 8 * 1024;

    HistoryReader(quint64 load, QList<Log> logs, const Bounds &bounds,
                  std::shared_ptr<Control> control);

    // The whole reading; runs on the reader's thread.
    void run();

    // The line above a day's log.
    static QString SeparatorLine(const QDate &date);

signals:
    void piece(const HistoryPiece &piece);
    // After the last piece; also after a log could not be read, the logs
    // before it having been handed out.
    void done(quint64 load);

private:
    class Reading;

    bool readLog(const Log &log, qint64 before);
    // Counts the piece in and hands it to the window; false when the reading
    // is to end, for the characters' bound too.
    bool handOut(HistoryPiece piece);
    // Waits for room, then hands the piece to the window; false when the
    // reading is given up.
    bool emitPiece(HistoryPiece piece);
    std::shared_ptr<QTextDocument> paragraphs(const QTextDocumentFragment &fragment);

    // The window's thread, where the pieces go.
    QThread *const mWindowThread;
    const quint64 mLoad;
    const QList<Log> mLogs;
    const Bounds mBounds;
    const std::shared_ptr<Control> mControl;
    qint64 mBytesTotal = 0;
    qsizetype mCharacters = 0;
    QSet<QString> mPicturesSent;
    // The pixels all the logs' pictures may take.
    RtfPictureBudget mPictures{RichTextDocument::DefaultPicturePixels};
};
