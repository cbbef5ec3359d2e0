#pragma once

#include "platform/SettingsEdit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class FileWriteQueue;

// The per-user settings store: sections of keys with text values in one INI
// file. Sections and keys are found without regard to letter case and keep
// the spelling they were first written with. A key that was never written and
// a key written as "" are different things: only the missing one falls back to
// the caller's default.
//
// A value is the exact text after the first "=" of its line: nothing is
// unquoted, unescaped, trimmed or split, so what a person types in an editor is
// what the program reads, and everything the program writes reads back as it
// was. The one thing a line cannot hold is a line break, so a value with one
// is refused. The file is UTF-8; lines may end in LF, CR LF or CR. A line
// that is not UTF-8 (typed in an 8-bit editor) is read as Windows-1252.
//
// What the program reads is always the latest value it was given. Changes go
// to the file in the order they were made: the file is read again first, so
// that keys another program wrote in the meantime are kept, with the file
// locked (FileLock) from that read to the write, so that another copy on the
// same home keeps its keys too. With a writer (setWriter()) that happens on
// the writer's threads, in turn with the program's other files: a file
// another program holds never holds the caller, and the changes made
// meanwhile go together in one write once it is free. Without one (a small
// program of its own) each change is written at once, waiting for a held
// file up to FileLock::kWait. A file that exists but cannot be read (no
// text, too large, no rights) is never written: the store then keeps its
// changes in memory only, and readError() says why.
//
// What an exit cannot write because another program holds the file is kept
// beside it (SettingsKept): each key's latest value once, however many exits
// pass; the next write of the file takes it in.
class SettingsStore
{
public:
    explicit SettingsStore(const QString &iniPath);
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // From now on changes are written on writer's threads; what waits is
    // handed to it at once.
    void setWriter(FileWriteQueue *writer);

    QString GetSetting(const QString &section, const QString &key,
                       const QString &fallback = QString()) const;
    std::optional<QString> find(const QString &section, const QString &key) const;
    // False when the file cannot hold the section, key or value (nothing
    // changes), or when the change could not be written at once (a store
    // without a writer: it keeps it and tries again with the next change). A
    // writer's failures are told through the write watch.
    bool SaveSetting(const QString &section, const QString &key, const QString &value);
    // Changes one key from the value the file holds when it is written (""
    // when the key is missing), under the same lock as every write: a change
    // another copy made to that key in the meantime goes into the new value
    // instead of being overwritten. A new value the file cannot hold leaves
    // the key as it is. change runs again at each later try to write (held
    // writes, a failed write), on the writer's thread, so it keeps its own
    // copies of what it uses.
    using Change = SettingsEdit::Change;
    bool UpdateSetting(const QString &section, const QString &key, const Change &change);
    bool DeleteSetting(const QString &section, const QString &key);
    bool DeleteSection(const QString &section);

    // Writes changes not yet in the file, here and now; true when the file
    // holds every change.
    bool sync();
    // While held, changes stay in memory (and count as saved) until released:
    // the exit stores a dozen keys and writes the file once, not a dozen times.
    void holdWrites(bool hold);
    // The exit's last write, here and now: waits for another program's lock
    // at most wait; past it the changes are kept beside the file
    // (SettingsKept) and go in with the next write. False when they could be
    // neither written nor kept.
    bool syncOrKeep(std::chrono::milliseconds wait);
    QString fileName() const { return mPath; }

    // Why the file could not be read when the store opened it; "" when it was
    // read or did not exist yet.
    QString readError() const { return mReadError; }
    // Why the last write failed; "" after a write that succeeded.
    QString writeError() const { return mWriteError; }
    // Told after every write to the file: "" when it succeeded, else why
    // not. A file left alone because it could not be read is no write.
    using WriteWatch = std::function<void(const QString &error)>;
    void setWriteWatch(WriteWatch watch) { mWriteWatch = std::move(watch); }

    // A section or key name the file can hold.
    static bool IsStorableName(const QString &name);
    static bool IsStorableValue(const QString &value);

private:
    using Sections = SettingsEdit::Sections;
    struct Pending;

    bool Commit(SettingsEdit::Edit edit);
    void Schedule();
    // Writes what waits on this thread, waiting for a held file at most wait;
    // past it keeps it beside the file, or fails.
    bool WriteHere(std::chrono::milliseconds wait, bool keepWhenHeld);
    void Written();
    bool Told(const QString &error);

    QString mPath;
    Sections mSections;
    QString mReadError;
    QString mWriteError;
    bool mHeld = false;
    WriteWatch mWriteWatch;
    FileWriteQueue *mWriter = nullptr;
    std::shared_ptr<Pending> mPending; // shared with the writer's threads
};
