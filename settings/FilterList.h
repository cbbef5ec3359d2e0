#pragma once

#include <QHash>
#include <QList>
#include <QString>

// One filter list of the options form: the filtered users (their keys,
// Username@Hostname) or the filtered department groups. An entry hides its
// user or group; an entry whose flag is exactly "True" also refuses messages.
//
// On disk the list is one line per entry, the name, "|" and the flag, in
// Windows-1252. Lines are written ended by CR LF; a file saved by any editor
// reads alike, whether its lines end in CR LF, LF or CR.
//
// It grows with the names the user lists, with no bound but his: every
// record a peer sends asks it, and that costs a look-up however long it is.
// Adding costs a look-up too; removing, which only the user does, renumbers
// the entries after it.
class FilterList
{
public:
    struct ListItem
    {
        QString Text;    // the name, which is also the entry's key
        QString SubItem; // the flag
        bool Selected = false;
    };

    explicit FilterList(QString columnHeader);

    // "Users" or "Groups", the list's one column.
    const QString ColumnHeader;

    qsizetype count() const { return mItems.size(); }
    const ListItem &item(qsizetype index) const { return mItems.at(index); }
    void setSelected(qsizetype index, bool selected);
    bool hasSelection() const;

    // The entry whose text equals the name in upper case, letters compared
    // without regard to case; -1 when there is none.
    qsizetype Find(const QString &name) const;
    bool IsListed(const QString &name) const { return Find(name) >= 0; }
    // Listed with the flag "True", letter case included.
    bool IsRefused(const QString &name) const;

    // A name the file can hold: not empty, no "|" and no line break.
    static bool IsStorableName(const QString &name);

    // Appends an entry; false for a name already listed or one the file
    // cannot hold.
    bool Add(const QString &name, const QString &flag);
    // Sets the flag of a listed name, or appends the name with that flag;
    // false, and nothing changes, for a name the file cannot hold.
    bool Store(const QString &name, bool refuse);
    bool Remove(const QString &name);
    // Removes the selected entries; answers how many went.
    qsizetype RemoveSelected();

    // Adds the entries of a file, skipping any line that repeats a listed name
    // or holds no name. A line without "|" lists its name with no flag, which
    // hides without refusing. A missing file adds nothing. Takes time in
    // proportion to the file: names are looked up through a hash.
    void Load(const QString &path);
    // Rewrites the whole file; false when it could not be written, in which
    // case the old file stays as it was.
    bool Save(const QString &path) const;

private:
    static QString IndexKey(const QString &text) { return text.toCaseFolded(); }
    void Reindex();

    QList<ListItem> mItems;
    // The position of each entry, by its text folded to one letter case.
    QHash<QString, qsizetype> mIndex;
};
