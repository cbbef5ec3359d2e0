#include "platform/SettingsStore.h"

#include "platform/Cp1252.h"
#include "platform/FileLock.h"
#include "platform/PlatformLog.h"
#include "platform/TextLines.h"
#include "platform/UserFile.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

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

} // namespace

SettingsStore::SettingsStore(const QString &iniPath)
    : mPath(iniPath)
{
    if (std::optional<Sections> sections = Read(mPath, &mReadError))
        mSections = std::move(*sections);
    else
        qCWarning(lcPlatform, "settings not read, and not written over: %s",
                  qUtf8Printable(mReadError));
    TakeKeptEdits();
}

QString SettingsStore::KeptPrefix() const
{
    return QStringLiteral(".") + QFileInfo(mPath).fileName() + QStringLiteral(".unwritten-");
}

// What an earlier exit could not write, because another program held the
// file, goes on top of what the file holds, oldest first. Each exit keeps a
// file of its own, so two desks that end together do not write over each
// other's; the files go once what they hold is in the settings file.
void SettingsStore::TakeKeptEdits()
{
    if (!mReadError.isEmpty())
        return;
    const QDir folder = QFileInfo(mPath).absoluteDir();
    // The names are told apart here rather than by a name filter, which would
    // compile a regular expression at every start.
    const QString prefix = KeptPrefix();
    const QFileInfoList all =
        folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : all) {
        if (!info.fileName().startsWith(prefix))
            continue;
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QDataStream in(&file);
        quint32 count = 0;
        in >> count;
        QList<Edit> edits;
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            Edit edit;
            bool hasValue = false;
            QString value;
            in >> edit.section >> edit.key >> hasValue >> value;
            if (hasValue)
                edit.value = value;
            edits.append(edit);
        }
        if (in.status() != QDataStream::Ok) {
            qCWarning(lcPlatform, "%s is no list of settings, and is left alone",
                      qUtf8Printable(info.absoluteFilePath()));
            continue;
        }
        for (const Edit &edit : std::as_const(edits)) {
            Apply(mSections, edit);
            mUnwritten.append(edit);
        }
        mTakenKept.append(info.absoluteFilePath());
    }
    // The start does not wait for a desk that holds the file: the kept
    // changes go in with the next write.
    bool busy = false;
    if (!mUnwritten.isEmpty())
        WriteUnwritten(std::chrono::milliseconds(500), &busy);
}

bool SettingsStore::syncOrKeep(std::chrono::milliseconds wait)
{
    if (mUnwritten.isEmpty())
        return true;
    bool busy = false;
    if (WriteUnwritten(wait, &busy) || !busy)
        return mUnwritten.isEmpty();
    // A change made from the value the file held is kept as the value it
    // made: the next start cannot run it again.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint32(mUnwritten.size());
    for (const Edit &edit : std::as_const(mUnwritten)) {
        std::optional<QString> value = edit.value;
        if (edit.change && !edit.key.isEmpty())
            value = find(edit.section, edit.key);
        out << edit.section << edit.key << value.has_value() << value.value_or(QString());
    }
    const QString kept = QFileInfo(mPath).absoluteDir().filePath(
        KeptPrefix() + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
        QString::number(QDateTime::currentMSecsSinceEpoch()));
    QString error;
    if (!UserFile::Write(kept, bytes, &error, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Written(Describe(kept, error));
    mUnwritten.clear();
    return Written(QString());
}

std::optional<QString> SettingsStore::find(const QString &section, const QString &key) const
{
    const Section *keys = mSections.find(section);
    if (!keys)
        return std::nullopt;
    const QString *value = keys->find(key);
    if (!value)
        return std::nullopt;
    return *value;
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
    return !HoldsLineBreak(value);
}

bool SettingsStore::SaveSetting(const QString &section, const QString &key, const QString &value)
{
    if (!IsStorableName(section) || !IsStorableName(key) || !IsStorableValue(value))
        return false;
    // Windows store their places and sizes at every close; most of the time
    // nothing changed, and the file need not be written again.
    if (find(section, key) == value)
        return mHeld || sync();
    return Commit(Edit{section, key, value, {}});
}

bool SettingsStore::UpdateSetting(const QString &section, const QString &key, const Change &change)
{
    if (!IsStorableName(section) || !IsStorableName(key) || !change)
        return false;
    return Commit(Edit{section, key, std::nullopt, change});
}

bool SettingsStore::DeleteSetting(const QString &section, const QString &key)
{
    if (!find(section, key))
        return mHeld || sync();
    return Commit(Edit{section, key, std::nullopt, {}});
}

bool SettingsStore::DeleteSection(const QString &section)
{
    if (!mSections.contains(section))
        return mHeld || sync();
    return Commit(Edit{section, QString(), std::nullopt, {}});
}

bool SettingsStore::sync()
{
    return mUnwritten.isEmpty() || WriteUnwritten();
}

bool SettingsStore::Commit(const Edit &edit)
{
    Apply(mSections, edit);
    mUnwritten.append(edit);
    return mHeld || WriteUnwritten();
}

void SettingsStore::Apply(Sections &sections, const Edit &edit)
{
    if (edit.key.isEmpty()) {
        sections.remove(edit.section);
        return;
    }
    Section *keys = sections.find(edit.section);
    if (edit.change) {
        const QString *current = keys ? keys->find(edit.key) : nullptr;
        const QString value = edit.change(current ? *current : QString());
        if (IsStorableValue(value))
            Apply(sections, Edit{edit.section, edit.key, value, {}});
        return;
    }
    if (!edit.value) {
        if (keys)
            keys->remove(edit.key);
        return;
    }
    if (!keys) {
        sections.add(edit.section, Section());
        keys = sections.find(edit.section);
    }
    keys->set(edit.key, *edit.value);
}

bool SettingsStore::WriteUnwritten(std::chrono::milliseconds wait, bool *busy)
{
    if (!mReadError.isEmpty()) {
        mWriteError = Describe(mPath, QStringLiteral("the file could not be read, so it is "
                                                     "left as it is"));
        return false;
    }
    // What another program wrote since we last looked stays; our changes go
    // on top of it. Another copy on the same home does the same under the
    // same lock, so neither drops what the other wrote in between.
    QDir().mkpath(QFileInfo(mPath).absolutePath());
    FileLock lock(mPath);
    if (!lock.lock(wait)) {
        // A caller that keeps the changes itself is told, and nothing is said.
        if (busy && lock.busy()) {
            *busy = true;
            return false;
        }
        return Written(lock.errorString());
    }
    QString error;
    std::optional<Sections> current = Read(mPath, &error);
    if (!current)
        return Written(error);
    for (const Edit &edit : mUnwritten)
        Apply(*current, edit);
    if (!UserFile::Write(mPath, Format(*current), &error))
        return Written(Describe(mPath, error));
    mSections = std::move(*current);
    mUnwritten.clear();
    for (const QString &kept : std::exchange(mTakenKept, {}))
        QFile::remove(kept);
    return Written(QString());
}

bool SettingsStore::Written(const QString &error)
{
    mWriteError = error;
    if (mWriteWatch)
        mWriteWatch(error);
    return error.isEmpty();
}

std::optional<SettingsStore::Sections> SettingsStore::Read(const QString &path, QString *error)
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

SettingsStore::Sections SettingsStore::Parse(const QString &text)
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

QByteArray SettingsStore::Format(const Sections &sections)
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
