#pragma once

#include "platform/FileLock.h"
#include "platform/KeyedCollection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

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
// Every change goes to the file at once, through a UserFile. The file is read
// again first, so that keys another program wrote in the meantime are kept,
// with the file locked (FileLock) from that read to the write, so that another
// copy on the same home keeps its keys too. A file that exists but cannot be
// read (no text, too large, no rights) is never written: the store then keeps
// its changes in memory only, and readError() says why.
class SettingsStore
{
public:
    explicit SettingsStore(const QString &iniPath);

    QString GetSetting(const QString &section, const QString &key,
                       const QString &fallback = QString()) const;
    std::optional<QString> find(const QString &section, const QString &key) const;
    // False when the change could not be written to the file (the store keeps
    // it and tries again with the next change), or, changing nothing, when the
    // file cannot hold the section, key or value.
    bool SaveSetting(const QString &section, const QString &key, const QString &value);
    // Changes one key from the value the file holds when it is written (""
    // when the key is missing), under the same lock as every write: a change
    // another copy made to that key in the meantime goes into the new value
    // instead of being overwritten. A new value the file cannot hold leaves
    // the key as it is. change runs again at each later try to write (held
    // writes, a failed write), so it keeps its own copies of what it uses.
    using Change = std::function<QString(const QString &current)>;
    bool UpdateSetting(const QString &section, const QString &key, const Change &change);
    bool DeleteSetting(const QString &section, const QString &key);
    bool DeleteSection(const QString &section);

    // Writes changes not yet in the file; true when the file holds every change.
    bool sync();
    // While held, changes stay in memory (and count as saved) until sync():
    // the exit stores a dozen keys and writes the file once, not a dozen times.
    void holdWrites(bool hold) { mHeld = hold; }
    // The exit's write: waits for another program's lock at most wait; past
    // it the changes are kept beside the file (a hidden ".NAME.unwritten-*")
    // and go in at the next start. False when they could be neither written
    // nor kept.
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
    using Section = KeyedCollection<QString>;
    using Sections = KeyedCollection<Section>;
    struct Edit
    {
        QString section;
        QString key;                  // empty: the whole section goes
        std::optional<QString> value; // none: the key goes
        Change change;                // set: the value is made from the current one
    };

    static std::optional<Sections> Read(const QString &path, QString *error);
    static Sections Parse(const QString &text);
    static QByteArray Format(const Sections &sections);
    static void Apply(Sections &sections, const Edit &edit);
    bool Commit(const Edit &edit);
    bool WriteUnwritten(std::chrono::milliseconds wait = FileLock::kWait, bool *busy = nullptr);
    QString KeptPrefix() const;
    void TakeKeptEdits();
    bool Written(const QString &error);

    QString mPath;
    Sections mSections;
    QList<Edit> mUnwritten;
    QString mReadError;
    QString mWriteError;
    bool mHeld = false;
    QStringList mTakenKept; // kept edits of an earlier exit, removed once written
    WriteWatch mWriteWatch;
};
