#pragma once

#include <QList>
#include <QString>

class CodePage;

// Turns a queued item file into what the preview shows: the text records of
// contacts, notes, journal entries and tasks as aligned "label  :  value"
// lines for a fixed-width font, and a saved mail as its header and body.
namespace OutboxItems {

// The most of one file that is read; the rest is left unread.
constexpr qint64 kMaxTextFile = 4 * 1024 * 1024;
constexpr qint64 kMaxMailFile = 32 * 1024 * 1024;

// The file's text in the office's code page; "" when it is missing,
// unreadable or not a regular file (a symbolic link is not followed).
QString ReadTextFile(const QString &path, const CodePage &page);

// The text followed by blanks up to width characters; a longer text unchanged.
QString PadText(const QString &text, int width);
// The cells of spec (cut at ","), cell i padded to stops[i+1] - stops[i],
// after stops[0] blanks.
QString FormatFieldLine(const QString &spec, const QList<int> &stops);

// Lines for the first record of the text; a field the record lacks loses its
// line. An empty record gives "".
QString FormatContactItem(const QString &record);
QString FormatNoteItem(const QString &record);
QString FormatJournalItem(const QString &record);
QString FormatTaskItem(const QString &record);

struct MailItem
{
    QString from; // the sender's address
    QString to;
    QString subject;
    QString body;      // the HTML body when there is one, else the plain one
    bool html = false; // body is HTML
};

// A saved mail (RFC 822); From, To and Subject are "(None)" when empty or when
// the file cannot be read.
MailItem ReadMailItem(const QString &path);

} // namespace OutboxItems
