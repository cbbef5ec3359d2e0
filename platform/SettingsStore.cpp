#include "platform/SettingsStore.h"

#include "platform/Cp1252.h"
#include "platform/FileLock.h"
#include "platform/FileWriteQueue.h"
#include "platform/PlatformLog.h"
#include "platform/SettingsKept.h"
#include "platform/TextLines.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <mutex>
#include <unistd.h>

namespace {

using Edit = SettingsEdit::Edit;
using Sections = SettingsEdit::Sections;
using Section = SettingsEdit::Section;

// Far beyond any settings file the program writes; a larger file is no
// settings file, and is left alone.
constexpr qint64 kMaxFileSize = 16 << 20;

bool HoldsLineBreak(QStringView text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QString Describe(const QString &path, const QString &reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}

// The file is UTF-8, but a line typed in an editor of the old 8-bit kind
// (a name with an accent) is not: that line is read as Windows-1252, the
// program's own 8-bit text, and every other line as UTF-8, so one such byte
// does not cost the whole file. The next write stores it all as UTF-8.
QString DecodeLines(const QByteArray &bytes)
{
    QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = whole(bytes);
    if (!whole.hasError())
        return text;
    text.clear();
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = start;
        while (end < bytes.size() && bytes.at(end) != '\n' && bytes.at(end) != '\r')
            ++end;
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString read = utf8(line);
        text += utf8.hasError() ? Cp1252::toUnicode(line) : read;
        if (end < bytes.size())
            text += QLatin1Char(bytes.at(end));
        start = end + 1;
    }
    return text;
}

Sections Parse(const QString &text)
{
    Sections sections;
    // Keys above the first section header are kept under a nameless section.
    QString current;
    for (const QStringView line : TextLines::Split(text)) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            current = trimmed.sliced(1, trimmed.size() - 2).trimmed().toString();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.first(equals).trimmed().toString();
        if (key.isEmpty())
            continue;
        if (!sections.contains(current))
            sections.add(current, Section());
        // A key written twice: the later line holds.
        sections.find(current)->set(key, line.sliced(equals + 1).toString());
    }
    return sections;
}

QByteArray Format(const Sections &sections)
{
    QString text;
    const auto writeKeys = [&text](const Section &keys) {
        for (const Section::Entry &key : keys)
            text += key.key + QLatin1Char('=') + key.value + QLatin1Char('\n');
    };
    // Keys without a section can only stand above the first header.
    if (const Section *nameless = sections.find(QString()))
        writeKeys(*nameless);
    for (const Sections::Entry &section : sections) {
        if (section.key.isEmpty() || section.value.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('[') + section.key + QStringLiteral("]\n");
        writeKeys(section.value);
    }
    return text.toUtf8();
}

std::optional<Sections> Read(const QString &path, QString *error)
{
    error->clear();
    // A link that leads nowhere is a file not yet made: the write says so.
    QFile file(path);
    if (!QFileInfo::exists(path))
        return Sections();
    if (!file.open(QIODevice::ReadOnly)) {
        *error = Describe(path, file.errorString());
        return std::nullopt;
    }
    if (file.size() > kMaxFileSize) {
        *error = Describe(path,
                          QStringLiteral("the file is larger than %1 MiB").arg(kMaxFileSize >> 20));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = Describe(path, file.errorString());
        return std::nullopt;
    }
    // No text file holds a NUL: this one is something else, and is left alone.
    if (bytes.contains('\0')) {
        *error = Describe(path, QStringLiteral("the file is not text"));
        return std::nullopt;
    }
    return Parse(DecodeLines(bytes));
}

} // namespace

struct SettingsStore::Pending
{
    std::mutex mutex;
    QString path;
    bool unreadable = false;
    QList<Edit> edits; // not yet in the file, in the order they were made
    quint64 nextSeq = 1;
    bool scheduled = false;          // a write waits with the writer
    Sections base;                   // what the file held at the last read or write
    std::optional<Sections> written; // a write's result, for the owner's thread
    SettingsStore *owner = nullptr;  // on the owner's thread only

    // Writes every change made so far, the file locked by the caller.
    FileWriteQueue::Ran write(const std::function<bool()> &mayCommit, QString *error);
    // Keeps every change made so far beside the file; "" or why not.
    QString keep(std::chrono::milliseconds wait);
    void forget(quint64 upTo)
    {
        edits.removeIf([upTo](const Edit &e) { return e.seq <= upTo; });
    }
};

FileWriteQueue::Ran SettingsStore::Pending::write(const std::function<bool()> &mayCommit,
                                                  QString *error)
{
    QList<Edit> made;
    {
        std::lock_guard lock(mutex);
        made = edits;
    }
    // What an exit kept beside the file goes in with this write; a desk that
    // is adding to it just now leaves it for the next.
    FileLock keptLock(SettingsKept::PathFor(path), FileLock::Links::Refuse,
                      FileLock::Missing::Leave);
    std::optional<SettingsKept> kept;
    if (keptLock.lock(FileWriteQueue::kLockTry)) {
        QString unread;
        kept = SettingsKept::Read(path, &unread);
        if (!kept)
            qCWarning(lcPlatform, "kept settings not taken in: %s", qUtf8Printable(unread));
    }
    if (made.isEmpty() && (!kept || kept->isEmpty()))
        return FileWriteQueue::Ran::Done;
    // What another program wrote since we last looked stays; our changes go
    // on top of it. Another copy on the same home does the same under the
    // same lock, so neither drops what the other wrote in between.
    std::optional<Sections> current = Read(path, error);
    if (!current)
        return FileWriteQueue::Ran::Failed;
    if (kept)
        kept->applyTo(*current);
    for (const Edit &edit : std::as_const(made))
        SettingsEdit::Apply(*current, edit);
    QList<UserFile::Planned> files{{path, Format(*current), {}}};
    if (!UserFile::WriteLocked(files, {}, mayCommit)) {
        if (files.first().error.isEmpty())
            return FileWriteQueue::Ran::TakenBack;
        *error = Describe(path, files.first().error);
        return FileWriteQueue::Ran::Failed;
    }
    if (kept)
        ::unlink(QFile::encodeName(SettingsKept::PathFor(path)).constData());
    std::lock_guard lock(mutex);
    if (!made.isEmpty())
        forget(made.last().seq);
    base = *current;
    written = std::move(current);
    return FileWriteQueue::Ran::Done;
}

QString SettingsStore::Pending::keep(std::chrono::milliseconds wait)
{
    QList<Edit> made;
    Sections state;
    {
        std::lock_guard lock(mutex);
        made = edits;
        state = base;
    }
    if (made.isEmpty())
        return {};
    SettingsKept kept;
    for (const Edit &edit : std::as_const(made)) {
        SettingsEdit::Apply(state, edit);
        kept.add(edit, state);
    }
    const QString error = SettingsKept::Keep(path, kept, wait);
    if (error.isEmpty()) {
        std::lock_guard lock(mutex);
        forget(made.last().seq);
    }
    return error;
}

SettingsStore::SettingsStore(const QString &iniPath)
    : mPath(iniPath)
    , mPending(std::make_shared<Pending>())
{
    mPending->path = mPath;
    mPending->owner = this;
    if (std::optional<Sections> sections = Read(mPath, &mReadError))
        mSections = std::move(*sections);
    else
        qCWarning(lcPlatform, "settings not read, and not written over: %s",
                  qUtf8Printable(mReadError));
    mPending->unreadable = !mReadError.isEmpty();
    if (mPending->unreadable)
        return;
    // What exits kept while another program held the file reads as set
    // until a write takes it in.
    SettingsKept::TakeOlder(mPath);
    QString unread;
    if (const std::optional<SettingsKept> kept = SettingsKept::Read(mPath, &unread))
        kept->applyTo(mSections);
    else
        qCWarning(lcPlatform, "kept settings not read: %s", qUtf8Printable(unread));
    mPending->base = mSections;
}

SettingsStore::~SettingsStore()
{
    mPending->owner = nullptr;
}

void SettingsStore::setWriter(FileWriteQueue *writer)
{
    mWriter = writer;
    Schedule();
}

void SettingsStore::holdWrites(bool hold)
{
    mHeld = hold;
    Schedule();
}

void SettingsStore::Schedule()
{
    if (mHeld || !mWriter || mPending->unreadable)
        return;
    {
        std::lock_guard lock(mPending->mutex);
        if (mPending->scheduled || mPending->edits.isEmpty())
            return;
        mPending->scheduled = true;
    }
    const std::shared_ptr<Pending> pending = mPending;
    FileWriteQueue::Locked job;
    job.run = [pending](FileLock &, const std::function<bool()> &mayCommit, QString *error) {
        {
            // A change made from here on asks for a write of its own.
            std::lock_guard lock(pending->mutex);
            pending->scheduled = false;
        }
        return pending->write(mayCommit, error);
    };
    job.done = [pending] {
        if (pending->owner)
            pending->owner->Written();
    };
    job.keep = [pending] {
        return pending->keep(FileWriteQueue::kLockTry * 5);
    };
    mWriter->locked(mPath, std::move(job), [pending](const QString &error) {
        if (pending->owner)
            pending->owner->Told(error);
    });
}

// A write's result, on the owner's thread: the file as written, with the
// changes made since on top.
void SettingsStore::Written()
{
    QList<Edit> since;
    {
        std::lock_guard lock(mPending->mutex);
        if (mPending->written)
            mSections = *std::exchange(mPending->written, std::nullopt);
        since = mPending->edits;
    }
    for (const Edit &edit : std::as_const(since))
        SettingsEdit::Apply(mSections, edit);
    Told(QString());
}

bool SettingsStore::syncOrKeep(std::chrono::milliseconds wait)
{
    return WriteHere(wait, true);
}

bool SettingsStore::WriteHere(std::chrono::milliseconds wait, bool keepWhenHeld)
{
    {
        std::lock_guard lock(mPending->mutex);
        if (mPending->edits.isEmpty())
            return true;
    }
    if (mPending->unreadable)
        return Told(Describe(mPath, QStringLiteral("the file could not be read, so it is "
                                                   "left as it is")));
    QDir().mkpath(QFileInfo(mPath).absolutePath());
    FileLock lock(mPath);
    if (!lock.lock(wait)) {
        if (!keepWhenHeld || !lock.busy())
            return Told(lock.errorString());
        const QString error = mPending->keep(FileWriteQueue::kLockTry * 5);
        return Told(error.isEmpty() ? QString() : Describe(SettingsKept::PathFor(mPath), error));
    }
    QString error;
    if (mPending->write({}, &error) != FileWriteQueue::Ran::Done)
        return Told(error);
    Written();
    return true;
}

std::optional<QString> SettingsStore::find(const QString &section, const QString &key) const
{
    return SettingsEdit::Find(mSections, section, key);
}

QString SettingsStore::GetSetting(const QString &section, const QString &key,
                                  const QString &fallback) const
{
    return find(section, key).value_or(fallback);
}

bool SettingsStore::IsStorableName(const QString &name)
{
    return !name.isEmpty() && name == name.trimmed() && !HoldsLineBreak(name) &&
           !name.contains(QLatin1Char('=')) && !name.contains(QLatin1Char(']')) &&
           !name.startsWith(QLatin1Char('[')) && !name.startsWith(QLatin1Char(';')) &&
           !name.startsWith(QLatin1Char('#'));
}

bool SettingsStore::IsStorableValue(const QString &value)
{
    return SettingsEdit::IsStorableValue(value);
}

bool SettingsStore::SaveSetting(const QString &section, const QString &key, const QString &value)
{
    if (!IsStorableName(section) || !IsStorableName(key) || !IsStorableValue(value))
        return false;
    // Windows store their places and sizes at every close; most of the time
    // nothing changed, and the file need not be written again.
    if (find(section, key) == value)
        return mHeld || sync();
    return Commit(Edit{section, key, value, {}, 0});
}

bool SettingsStore::UpdateSetting(const QString &section, const QString &key, const Change &change)
{
    if (!IsStorableName(section) || !IsStorableName(key) || !change)
        return false;
    return Commit(Edit{section, key, std::nullopt, change, 0});
}

bool SettingsStore::DeleteSetting(const QString &section, const QString &key)
{
    if (!find(section, key))
        return mHeld || sync();
    return Commit(Edit{section, key, std::nullopt, {}, 0});
}

bool SettingsStore::DeleteSection(const QString &section)
{
    if (!mSections.contains(section))
        return mHeld || sync();
    return Commit(Edit{section, QString(), std::nullopt, {}, 0});
}

bool SettingsStore::sync()
{
    if (!mWriter)
        return WriteHere(FileLock::kWait, false);
    // The writer has them, or is handed them now: nothing here waits.
    Schedule();
    return true;
}

bool SettingsStore::Commit(Edit edit)
{
    SettingsEdit::Apply(mSections, edit);
    {
        std::lock_guard lock(mPending->mutex);
        edit.seq = mPending->nextSeq++;
        mPending->edits.append(std::move(edit));
    }
    if (mHeld)
        return true;
    if (mWriter) {
        Schedule();
        return true;
    }
    return sync();
}

bool SettingsStore::Told(const QString &error)
{
    mWriteError = error;
    if (mWriteWatch)
        mWriteWatch(error);
    return error.isEmpty();
}
