#include "platform/DataFile.h"

#include "platform/Cp1252.h"

#include <QSaveFile>

bool DataFile::WriteText(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Cp1252::fromUnicode(text);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}
