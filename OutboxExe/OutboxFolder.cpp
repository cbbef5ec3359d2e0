/*
 * Reads the data folder for the list views. Only real folders, not links, whose name holds "@" and
 * passes SafeName::isSafe are walked. Their files are counted by wildcard pattern or turned into
 * rows with a second column, creation time and icon key. RowPath checks a row's folder again
 * before giving back its path.
 */
#include "OutboxExe/OutboxFolder.h"

#include "OutboxExe/OutboxKind.h"
#include "platform/SafeName.h"
#include "transfer/records/NumericPrefix.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cmath>

namespace OutboxFolder {

namespace {

const QString kSeparator = QStringLiteral("@D@");

// Recipient folders of the data folder, by name; a symbolic link to a folder
// elsewhere is not one.
QFileInfoList recipientFolders(const QString &dataFolder)
{
    // Folders come back sorted by name, and a link is dropped even when it leads to a folder.
    QFileInfoList out;
    const QFileInfoList entries =
        QDir(dataFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries)
        if (!entry.isSymLink() && IsRecipientFolder(entry.fileName()))
            out.append(entry);
    return out;
}

bool matchesKind(const QString &kindKey, const QString &name)
{
    if (kindKey == OutboxKinds::kFiles)
        return name.section(kSeparator, 0, 0).toUpper() == QLatin1String("FILE");
    if (ExtensionOf(name).compare(kindKey, Qt::CaseInsensitive) != 0)
        return false;
    // Other kinds are the extension compared without case, and the instant kind takes only the one
    // file "instant.mes".
    return kindKey.compare(OutboxKinds::kInstant, Qt::CaseInsensitive) != 0 ||
           name.compare(QLatin1String("instant.mes"), Qt::CaseInsensitive) == 0;
}

QString secondColumn(const QString &kindKey, const QFileInfo &file)
{
    const QString name = file.fileName();
    if (kindKey.compare(OutboxKinds::kInstant, Qt::CaseInsensitive) == 0)
        return KbFigure(file.isSymLink() ? 0.0 : double(file.size()));
    const std::optional<QString> after = AfterSeparator(name);
    if (!after)
        return QString();
    // Message rows show as KB the number NumericPrefix reads after "@D@"; other kinds show that
    // text itself.
    if (kindKey.compare(OutboxKinds::kMessage, Qt::CaseInsensitive) == 0)
        return KbFigure(NumericPrefix(*after));
    return *after;
}

QString iconKey(const QString &name, const QSet<QString> &keys, const QString &fallback)
{
    // A name without a dot is its own extension, so "log" gets the key "LOG".
    const QString key = ExtensionOf(name).toUpper();
    return keys.contains(key) ? key : fallback;
}

} // namespace

bool IsRecipientFolder(const QString &name)
{
    return name.contains(QLatin1Char('@')) && SafeName::isSafe(name);
}

bool WildcardMatch(const QString &pattern, const QString &name)
{
    // Greedy match with one back-track point for the last "*".
    const auto matches = [&name](QStringView p) {
        // On a literal or "?" both positions move on. A "*" saves itself and the name position; a
        // later mismatch lets it take one more letter and retries behind it. For "a*c" against
        // "abcbc", "b" fails after the first "c", so the star grows to "bc" and the last "c"
        // matches.
        qsizetype pi = 0, ni = 0, star = -1, resume = 0;
        while (ni < name.size()) {
            if (pi < p.size() &&
                (p[pi] == QLatin1Char('?') ||
                 (p[pi] != QLatin1Char('*') && p[pi].toCaseFolded() == name[ni].toCaseFolded()))) {
                ++pi;
                ++ni;
            } else if (pi < p.size() && p[pi] == QLatin1Char('*')) {
                star = pi++;
                resume = ni;
            } else if (star >= 0) {
                pi = star + 1;
                ni = ++resume;
            } else {
                return false;
            }
        }
        // Trailing stars match the empty rest, so "abc*" matches "abc".
        while (pi < p.size() && p[pi] == QLatin1Char('*'))
            ++pi;
        return pi == p.size();
    };
    if (matches(pattern))
        return true;
    // "readme.*" fails on "readme" above, as "." has nothing left to match; the retry without ".*"
    // succeeds.
    return pattern.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.')) &&
           matches(QStringView(pattern).chopped(2));
}

qint64 CountItemFiles(const QString &dataFolder, const QString &pattern)
{
    return CountItemFiles(dataFolder, QStringList{pattern}).first();
}

QList<qint64> CountItemFiles(const QString &dataFolder, const QStringList &patterns)
{
    QList<qint64> counts(patterns.size(), 0);
    for (const QFileInfo &folder : recipientFolders(dataFolder)) {
        const QStringList names =
            QDir(folder.filePath()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        // Each name is tried against every pattern, so a file matching two adds to both counts;
        // subfolders are not looked into.
        for (const QString &name : names)
            for (qsizetype i = 0; i < patterns.size(); ++i)
                if (WildcardMatch(patterns.at(i), name))
                    ++counts[i];
    }
    return counts;
}

QList<OutboxRow> LoadItems(const QString &dataFolder, const QString &kindKey)
{
    QList<OutboxRow> rows;
    const bool files = kindKey == OutboxKinds::kFiles;
    for (const QFileInfo &folder : recipientFolders(dataFolder)) {
        const QFileInfoList entries =
            QDir(folder.filePath())
                .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &file : entries) {
            const QString name = file.fileName();
            if (!SafeName::isSafe(name) || !matchesKind(kindKey, name))
                continue;
            OutboxRow row;
            row.folder = folder.fileName();
            row.fileName = name;
            row.second =
                files ? AfterSeparator(name).value_or(QString()) : secondColumn(kindKey, file);
            row.created = CreatedTime(file);
            row.icon = files ? FileIconKey(name) : ItemIconKey(name);
            rows.append(row);
        }
    }
    return rows;
}

QString ExtensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.b.mes" gives "mes", "notes" gives "notes", and "x." gives "".
    return dot < 0 ? name : name.mid(dot + 1);
}

std::optional<QString> AfterSeparator(const QString &name)
{
    const qsizetype at = name.indexOf(kSeparator);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + kSeparator.size();
    const qsizetype next = name.indexOf(kSeparator, start);
    return next < 0 ? name.mid(start) : name.mid(start, next - start);
}

QString KbFigure(double bytes)
{
    // Round half to even, as the figure always was; the default rounding mode does.
    double kb = std::isfinite(bytes) && bytes > 0 ? std::nearbyint(bytes / 1024.0) : 0.0;
    // NaN, infinities, zero and negatives give 0, and halves go to even: 1536 bytes give 2, 2560
    // give 2 and 512 give 0. The clamp then shows at least "1 KB" and keeps the qint64 cast in
    // range.
    kb = std::clamp(kb, 1.0, 1e15);
    return QString::number(qint64(kb)) + QStringLiteral(" KB");
}

QString FileIconKey(const QString &name)
{
    static const QSet<QString> keys{"CLS", "LOG", "CHM", "BMP",  "DLL", "DOC", "HTM",
                                    "PDF", "XLS", "WAV", "DEF1", "FOL", "FRM", "GIF",
                                    "EXE", "JPG", "MOD", "TXT",  "ZIP", "DAT", "DEF"};
    // "Report.Pdf" gives "PDF", and an extension not listed gives "DEF".
    return iconKey(name, keys, QStringLiteral("DEF"));
}

QString ItemIconKey(const QString &name)
{
    static const QSet<QString> keys{"CALENDAR", "MESSAGE", "EMAIL",   "CONTACT", "JOURNAL", "NOTE",
                                    "TASK",     "FOLDER",  "INSTANT", "MES",     "FILE"};
    return iconKey(name, keys, QStringLiteral("FILE"));
}

QString RowPath(const QString &dataFolder, const QString &folder, const QString &fileName)
{
    if (!IsRecipientFolder(folder) || !SafeName::isSafe(fileName))
        return QString();
    const QString folderPath = SafeName::childPath(dataFolder, folder);
    const QFileInfo folderInfo(folderPath);
    if (folderPath.isEmpty() || folderInfo.isSymLink() || !folderInfo.isDir())
        return QString();
    // Canonical paths resolve every link on the way. A folder that is not itself a link but
    // resolves outside the data folder therefore has another parent than root. A missing data
    // folder gives an empty root and so "".
    const QString root = QFileInfo(dataFolder).canonicalFilePath();
    const QString parent = QFileInfo(folderInfo.canonicalFilePath()).path();
    if (root.isEmpty() || parent != root)
        return QString();
    return SafeName::childPath(folderPath, fileName);
}

QDateTime CreatedTime(const QFileInfo &file)
{
    const QDateTime born = file.birthTime();
    return born.isValid() ? born : file.lastModified();
}

} // namespace OutboxFolder
