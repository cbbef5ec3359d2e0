/*
 * Encodes text with Cp1252Kept and leaves the writing to UserFile::Write.
 */
#include "platform/DataFile.h"

#include "platform/Cp1252Kept.h"

#include "platform/UserFile.h"

bool DataFile::WriteText(const QString &path, const QString &text, QString *error)
{
    return UserFile::Write(path, Cp1252Kept::fromUnicode(text), error);
}
