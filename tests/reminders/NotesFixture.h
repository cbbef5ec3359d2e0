#pragma once

#include "support/FakeClock.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"

#include "core/ModCommon.h"
#include "platform/Cp1252.h"
#include "reminders/NoteFile.h"

#include <QDir>
#include <QFile>

// A copy with its notes folder, and helpers to put note files into it.
struct NotesFixture
{
    TestCopy copy;

    AppContext &ctx() { return copy.ctx(); }
    QString folder() { return NoteFile::Folder(ctx()); }
    QString path(const QString &name) { return ModCommon::JoinPath(folder(), name); }

    // Writes raw text (Windows-1252) as a file of the notes folder.
    QString write(const QString &name, const QString &content)
    {
        QDir().mkpath(folder());
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(Cp1252::fromUnicode(content));
        return f.fileName();
    }
    QString note(const QString &name, const QString &title, const QString &text)
    {
        return write(name, title + NoteFile::kSeparator + text);
    }
    QString read(const QString &filePath)
    {
        QFile f(filePath);
        return f.open(QIODevice::ReadOnly) ? Cp1252::toUnicode(f.readAll()) : QString();
    }
    QStringList files() { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
    QString setting(const QString &key)
    {
        return ctx().settings().GetSetting(QStringLiteral("Notes"), key);
    }
    // The file name a note saved now gets.
    QString nowName(int offset = 0)
    {
        return QString::number(NoteFile::EpochSeconds(copy.clock().now()) + offset) +
               QStringLiteral(".nte");
    }
};
