#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class RichTextBox;

// Assembles the chosen day logs in a box, one after the other, each under a
// bold red "Created Date" line and with its emoticon codes shown as pictures.
// It works in short steps between which the event loop runs, so the window
// stays responsive however many logs a period holds.
class HistoryLoader : public QObject
{
    Q_OBJECT

public:
    explicit HistoryLoader(QObject *parent = nullptr);

    // Empties box and starts filling it with the files (full paths) of the
    // dates given; a load still running is dropped.
    void start(RichTextBox *box, const QStringList &files, const QList<QDate> &dates);
    void cancel();
    bool isRunning() const { return mTimer.isActive(); }

    // The separator line above a day's log.
    static QString SeparatorLine(const QDate &date);
    // A log larger than this is shown only up to it.
    static constexpr qsizetype MaxLogBytes = 32 * 1024 * 1024;

signals:
    void progress(int done, int total);
    // Also after a file could not be read: the files before it stay shown.
    void finished();

private:
    void step();
    bool appendLogFile(const QString &path, const QDate &date);

    QTimer mTimer;
    QPointer<RichTextBox> mBox;
    QStringList mFiles;
    QList<QDate> mDates;
    int mNext = 0;
};
