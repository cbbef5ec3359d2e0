#pragma once

#include <QFile>
#include <QString>

// A file arriving into a folder of ours. Its bytes go to "<name>.velmora-part"
// and the file takes a name of its own only once it is whole, so a transfer
// that breaks off never leaves a half file under a name the user would trust.
// No received name ends in that suffix, so the part files are known for ours.
// An existing file is never replaced, nor a link followed: the first name of
// "name", "name (2)", "name (3)", ... that no entry of the folder has is
// taken. Nothing is ever made executable.
class ReceivedFile
{
public:
    ~ReceivedFile();

    // The longest name, in bytes of the file system's encoding, that leaves
    // room for a number and the part suffix within the file system's limit.
    static constexpr int kMaxNameBytes = 255 - 7 - 13; // " (1000)" and ".velmora-part"
    // What a file that is still arriving carries behind its name.
    static QString PartSuffix();

    // The name a peer sent, reduced to its last part (split at "/" and "\"),
    // without the characters that change how it reads unseen
    // (SafeName::withoutInvisible), and cut to kMaxNameBytes, its extension
    // kept; "" when the last part is empty, "." or "..", or holds control
    // characters. A name that is empty once those characters are gone, or
    // starts with "." (a hidden file), is "Received file" with what it shows
    // as the extension: ".bashrc" becomes "Received file.bashrc". A name
    // ending in the part suffix gets "_" for its last letter.
    static QString PlainName(const QString &wireName);
    // The first name that no file in folder has yet, from name onwards.
    static QString FreeName(const QString &folder, const QString &name);
    // Removes the part files a copy that ended abruptly left in folder; no
    // other file there is touched.
    static void RemoveStaleParts(const QString &folder);
    // True for a program or script, which is shown in its folder rather than run.
    static bool IsProgram(const QString &path);
    // Moves a received file where the user chose, replacing what is there
    // (he was asked), also onto another file system; "" once done, else why
    // not, and the file is still at source.
    static QString MoveTo(const QString &source, const QString &target);

    // Opens "<free name>.part" in folder for writing; false when it cannot.
    bool open(const QString &folder, const QString &name);
    bool isOpen() const { return mPart.isOpen(); }
    bool write(QByteArrayView bytes);
    // The open part file, for bytes the system writes at its position.
    int descriptor() const { return mPart.handle(); }
    // Renames the whole file to its free name; false (the part is removed) when it cannot.
    bool commit();
    // Closes and removes the part file.
    void discard();
    // The final file's name, once committed.
    QString name() const { return mName; }
    QString path() const;

private:
    QString mFolder;
    QString mName;
    QFile mPart;
};
