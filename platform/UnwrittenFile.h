#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>

#include <optional>

// What could not be written to a file before the program ended, kept beside
// it as ".NAME.unwritten" so that the next start writes it: either the
// whole file to put in its place, or the entries to add to its end, oldest
// first. Hidden, so that no folder listing of ours takes it for a log, a
// note or a queue of its own.
struct UnwrittenFile
{
    enum class Kind : quint8 { Replace = 1, Append = 2 };

    Kind kind = Kind::Replace;
    QFileDevice::Permissions permissions;
    QList<QByteArray> parts; // Replace: one whole file; Append: the entries

    static QString PathFor(const QString &target);
    // The target of a kept file's name; "" when the name is not one.
    static QString TargetOf(const QString &keptPath);
    // The names of the kept files in folder.
    static QStringList In(const QString &folder);

    static std::optional<UnwrittenFile> Read(const QString &keptPath);
    // Written whole or not at all; error says why not.
    bool Write(const QString &keptPath, QString *error) const;
};
